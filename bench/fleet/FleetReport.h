#pragma once
#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

#include "bench/fleet/FleetRun.h"

namespace zv::fleet {

void printRunHeader(std::ostream& out);
void printRun(std::ostream& out, const RunResult& run);
nlohmann::json runJson(const RunResult& run);

}  // namespace zv::fleet
