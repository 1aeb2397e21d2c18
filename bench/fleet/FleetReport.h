#pragma once
#include <string_view>
#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

#include "bench/fleet/FleetRun.h"

namespace zv::fleet {

// "memory" for a fleet whose phones send their ids as the app does, "memory/no-id" for one whose
// phones send none (as before phones had ids).
std::string runName(const RunResult& run);
void printRunHeader(std::ostream& out);
// One line per run; `note` is added at its end (a retry, say).
void printRun(std::ostream& out, const RunResult& run, std::string_view note = {});
// A vote storm is judged by how soon every vote answered "OK" is counted, not by its p99.
void printStormSummary(std::ostream& out, const RunResult& run);
// Answers "OK" and errors second by second, and the span in which errors came: when a fault in
// the run (--at) showed and when the phones were served again.
void printTimeline(std::ostream& out, const RunResult& run);
nlohmann::json runJson(const RunResult& run);

}  // namespace zv::fleet
