/*
 * Simulates the console over the cue sheet in half-second steps, once for each combination of vote
 * outcomes, and notes which status runs when. In walk() the clock only moves forward while the
 * track position can jump, so the spans stay on the clock. widestSpan() then merges the paths into
 * one window for a status.
 */
#include "ShowPaths.h"

#include <algorithm>
#include <limits>

#include "console/Branch.h"

namespace zv::rehearse {
namespace {

constexpr double kStep = 0.5;         // the walk's resolution, console seconds
constexpr double kLongest = 4 * 3600; // a sheet that never stops is walked this far

float branchSeconds(Branch branch) { return kBranchTimes[static_cast<std::size_t>(branch)].seconds; }

ShowPath walk(const Timecodes& sheet, const std::vector<bool>& ducaWins) {
  ShowPath path{ducaWins, {}, 0};
  double position = 0;
  std::string previous;
  for (double clock = 0; clock < kLongest; clock += kStep) {
    auto cue = sheet.cueAt(static_cast<float>(position));
    std::string status = cue ? sheet.Timecode[*cue].ServerStatus : "OK";
    if (status == "OK") {
      // previous still holds the last step's status, so the jump falls on the first OK step after
      // a vote; the status is then read again at the landing point.
      for (std::size_t v = 0; v < kBranchingVotes.size(); ++v) {
        if (previous != kBranchingVotes[v].status) continue;
        position = branchSeconds(ducaWins[v] ? kBranchingVotes[v].duca : kBranchingVotes[v].rigoletto);
        cue = sheet.cueAt(static_cast<float>(position));
        status = cue ? sheet.Timecode[*cue].ServerStatus : "OK";
      }
    }
    if (position >= kEndOfLastSection) position = branchSeconds(Branch::Tolvane);
    if (position >= kStopWindowStart && position <= kStopWindowEnd) {
      path.length = clock;
      break;
    }
    // Steps at 10, 10.5 and 11 with one status make a single span from 10 to 11.5; a status that
    // comes back later opens a new one.
    if (path.spans.empty() || path.spans.back().status != status) path.spans.push_back({status, clock, clock + kStep});
    else path.spans.back().to = clock + kStep;
    previous = status;
    position += kStep;
    path.length = clock;
  }
  return path;
}

}  // namespace

std::vector<ShowPath> showPaths(const Timecodes& sheet) {
  std::vector<ShowPath> paths;
  const std::size_t votes = kBranchingVotes.size();
  for (unsigned outcome = 0; outcome < (1u << votes); ++outcome) {
    std::vector<bool> ducaWins;
    // Bit v decides vote v: with two votes, outcome 2 gives the first to rigoletto and the second
    // to duca.
    for (std::size_t v = 0; v < votes; ++v) ducaWins.push_back(((outcome >> v) & 1u) != 0);
    paths.push_back(walk(sheet, ducaWins));
  }
  return paths;
}

StatusSpan widestSpan(const std::vector<ShowPath>& paths, const std::string& status) {
  StatusSpan widest{status, std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()};
  for (const auto& path : paths) {
    for (const auto& span : path.spans) {
      if (span.status != status) continue;
      widest.from = std::min(widest.from, span.from);
      widest.to = std::max(widest.to, span.to);
    }
  }
  return widest;
}

}  // namespace zv::rehearse
