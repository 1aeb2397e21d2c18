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

// The console plays no sheet that --check-cues fails: each problem goes to the log, one line each
// (errors as errors, warnings as warnings), then std::runtime_error names `source`, the first error
// and how many more there are.
void refuseUnsoundSheet(const Timecodes& sheet, const std::string& source);

}  // namespace zv
