#pragma once
#include <string_view>
#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

#include "bench/fleet/FleetRun.h"

namespace zv::fleet {

void printRunHeader(std::ostream& out);
// One line per run; `note` is added at its end (a retry, say).
void printRun(std::ostream& out, const RunResult& run, std::string_view note = {});
nlohmann::json runJson(const RunResult& run);

}  // namespace zv::fleet
