#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zv {

class Timecodes;

// What the console itself never checks in a cue sheet, for `zevarinte-console --check-cues`.
struct CueProblem {
  enum class Severity { Error, Warning };
  Severity severity;
  std::optional<std::size_t> entry;  // index of the cue concerned, when there is one
  std::string message;
};

std::vector<CueProblem> checkCues(const Timecodes& sheet);
// "error: entry 3 "Primo voto" (0:18:00, VOTING1): ..." for printing.
std::string describe(const CueProblem& problem, const Timecodes& sheet);

}  // namespace zv
