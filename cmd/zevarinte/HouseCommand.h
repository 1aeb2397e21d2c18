#pragma once
#include <string>
#include <vector>

namespace zv {

// zevarinte house: the show's projector view (see HouseOptions::usage).
int runHouse(const std::vector<std::string>& args);

}  // namespace zv
