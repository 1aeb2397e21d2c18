#pragma once
#include <string>
#include <vector>

#include "console/Timecodes.h"

namespace zv::rehearse {

// A stretch of the console's clock during which it writes one status.
struct StatusSpan {
  std::string status;
  double from = 0, to = 0;
};

// One way through the show, for one outcome of each vote: the statuses on the console's clock
// from Play to the stop, with the console's jump rules.
struct ShowPath {
  std::vector<bool> ducaWins;  // per branching vote, in order
  std::vector<StatusSpan> spans;
  double length = 0;  // console seconds from Play to the stop
};

// Every path (each vote either way).
std::vector<ShowPath> showPaths(const Timecodes& sheet);

// The earliest start and latest end of a status over every path; from > to when it never runs.
StatusSpan widestSpan(const std::vector<ShowPath>& paths, const std::string& status);

}  // namespace zv::rehearse
