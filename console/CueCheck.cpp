#include "console/CueCheck.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "console/Branch.h"
#include "console/ClockText.h"
#include "console/Timecodes.h"
#include "engine/Log.h"
#include "server/Protocol.h"

namespace zv {
namespace {

using Severity = CueProblem::Severity;

// Seconds an "OK" cue after a vote needs so that a status tick surely falls inside it.
constexpr std::int32_t kShortestResultCue = 2;

bool isBranchingVote(const std::string& status) {
  return std::any_of(kBranchingVotes.begin(), kBranchingVotes.end(),
                     [&](const BranchingVote& vote) { return vote.status == status; });
}

// Two decimals, so 90.5 gives "90.50 s"; snprintf cuts a longer text short rather than overrun the
// buffer.
std::string seconds(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", value);
  return text;
}

// Each entry is compared only with the one just ahead of it. For starts at 0, 60, 30 and 40 s the
// third entry is reported and the fourth is not, since 40 follows 30.
void checkOrder(const Timecodes& sheet, std::vector<CueProblem>& problems) {
  for (std::size_t i = 1; i < sheet.Timecode.size(); ++i) {
    const auto previous = Timecodes::ToSeconds(sheet.Timecode[i - 1]);
    const auto start = Timecodes::ToSeconds(sheet.Timecode[i]);
    if (start < previous) {
      problems.push_back({Severity::Error, i,
                          "starts before the entry ahead of it (" + formatClock(previous) +
                              "): entries must be in order of time"});
    } else if (start == previous && i + 1 < sheet.Timecode.size()) {
      // The warning goes to i - 1, the entry left without any length, not to the one just read.
      problems.push_back({Severity::Warning, i - 1, "lasts no time: the next entry starts at the same moment"});
    }
  }
}

std::string statusList() {
  std::string list;
  for (const auto& entry : protocol::kStatusNames) list += (list.empty() ? "" : ", ") + std::string(entry.text);
  return list;
}

// The bound is written i + 1 < size() because size() is unsigned: size() - 1 on an empty sheet
// would wrap round.
void checkStatuses(const Timecodes& sheet, std::vector<CueProblem>& problems) {
  // The end mark's status is never used.
  for (std::size_t i = 0; i + 1 < sheet.Timecode.size(); ++i) {
    const auto& status = sheet.Timecode[i].ServerStatus;
    if (!protocol::IsStatusString(status)) {
      problems.push_back({Severity::Error, i, "\"" + status + "\" is not a show status (" + statusList() + ")"});
    }
  }
}

// Seconds from cue i's start to the next entry's (negative when out of order). Wide: two starts
// far apart in the 32-bit range differ by more than it holds.
std::int64_t cueLength(const Timecodes& sheet, std::size_t i) {
  return std::int64_t{Timecodes::ToSeconds(sheet.Timecode[i + 1])} - Timecodes::ToSeconds(sheet.Timecode[i]);
}

// Looks at what follows each branching vote, since the show branches on the change from the vote's
// status to "OK". Of the "OK" cue's lengths, 0 and 1 s are errors and 2 s passes; a negative
// length is skipped here because checkOrder already reports it. Needs a sheet with at least one
// entry.
void checkVotes(const Timecodes& sheet, std::vector<CueProblem>& problems) {
  const auto last = sheet.Timecode.size() - 1;
  for (std::size_t i = 0; i < last; ++i) {
    if (!isBranchingVote(sheet.Timecode[i].ServerStatus)) continue;
    if (i + 1 < last && sheet.Timecode[i + 1].ServerStatus == sheet.Timecode[i].ServerStatus) {
      // The vote ends where its last part does; only the boundary between the parts is a risk.
      problems.push_back({Severity::Warning, i,
                          "the vote goes on in the next cue: a status tick landing exactly on the boundary "
                          "reads \"OK\" there and ends the vote early; one cue is safer"});
      // The remaining tests belong to the vote's last part, which the loop reaches by itself: with
      // a vote in two cues and then "OK", the first cue gets this warning and the second is tested
      // against the "OK" cue.
      continue;
    }
    // Tested before the next status is read, because entry i + 1 is then the end mark, whose
    // status means nothing.
    if (i + 1 == last) {
      problems.push_back({Severity::Error, i, "the vote runs into the end of the timeline: it needs an \"OK\" cue after it, or the show never branches"});
    } else if (sheet.Timecode[i + 1].ServerStatus != protocol::kOk) {
      problems.push_back({Severity::Error, i,
                          "the vote is followed by \"" + sheet.Timecode[i + 1].ServerStatus +
                              "\", not by an \"OK\" cue: the show never branches"});
    } else if (const auto length = cueLength(sheet, i + 1); length >= 0 && length < kShortestResultCue) {
      // Status ticks come a second apart plus up to a frame, at any point of the second, so two
      // of them can fall either side of a one-second cue.
      problems.push_back({Severity::Error, i,
                          "the \"OK\" cue after the vote lasts " + std::to_string(length) +
                              " s: status ticks come a second apart plus up to a frame, so they can step over "
                              "it and the show never branches; give it at least " +
                              std::to_string(kShortestResultCue) + " s"});
    }
  }
}

void checkBranchTimes(const Timecodes& sheet, std::vector<CueProblem>& problems) {
  for (const auto& branch : kBranchTimes) {
    // The finding carries no entry: it concerns a moment that no cue covers, so there is no index
    // to give.
    if (!sheet.cueAt(branch.seconds)) {
      problems.push_back({Severity::Error, std::nullopt,
                          "branch " + std::string(branch.name) + " at " + seconds(branch.seconds) + " (" +
                              formatClock(branch.seconds) + ") falls into no cue"});
    }
  }
  // A timeline that ends exactly at kEndOfLastSection passes. The finding is put on the end mark,
  // the entry that sets the duration.
  if (static_cast<float>(sheet.Duration()) < kEndOfLastSection) {
    problems.push_back({Severity::Warning, sheet.Timecode.size() - 1,
                        "the timeline ends before " + seconds(kEndOfLastSection) +
                            ", where the Duca side's last section hands over to the final: that jump never happens"});
  }
}

// A cue that starts where the show stops can never be played: a click on its block, or a jump or
// seek to its start, stops the show there.
void checkStopWindow(const Timecodes& sheet, std::vector<CueProblem>& problems) {
  // Both bounds are included, as in PCAppManager::ApplyEndOfTrackRules, and the two must stay in
  // step. Only the start counts: a cue that begins before the window and runs into it is accepted.
  for (std::size_t i = 0; i + 1 < sheet.Timecode.size(); ++i) {
    const auto start = static_cast<float>(Timecodes::ToSeconds(sheet.Timecode[i]));
    if (start >= kStopWindowStart && start <= kStopWindowEnd) {
      problems.push_back({Severity::Error, i,
                          "starts inside the stop window (" + formatClock(kStopWindowStart) + " to " +
                              formatClock(kStopWindowEnd) + ", both included): the show stops at its start, "
                              "so it can never be played; move it out of the window"});
    }
  }
}

}  // namespace

std::vector<CueProblem> checkCues(const Timecodes& sheet) {
  std::vector<CueProblem> problems;
  // The return also protects the passes below: checkVotes and checkBranchTimes use size() - 1,
  // which would wrap to a huge index on an empty sheet.
  if (sheet.Timecode.empty()) {
    problems.push_back({Severity::Error, std::nullopt, "the cue sheet has no entries"});
    return problems;
  }
  checkOrder(sheet, problems);
  checkStatuses(sheet, problems);
  checkVotes(sheet, problems);
  checkBranchTimes(sheet, problems);
  checkStopWindow(sheet, problems);
  return problems;
}

std::string describe(const CueProblem& problem, const Timecodes& sheet) {
  std::string text = problem.severity == Severity::Error ? "error: " : "warning: ";
  // The bounds test covers a finding described against a shorter sheet than the one it came from.
  // Entries are printed from 1, so index 2 reads "entry 3".
  if (problem.entry && *problem.entry < sheet.Timecode.size()) {
    const auto& tc = sheet.Timecode[*problem.entry];
    text += "entry " + std::to_string(*problem.entry + 1) + " \"" + tc.MarkerName + "\" (" +
            formatClock(Timecodes::ToSeconds(tc)) + ", " + tc.ServerStatus + "): ";
  }
  return text + problem.message;
}

}  // namespace zv

namespace zv {

void refuseUnsoundSheet(const Timecodes& sheet, const std::string& source) {
  // One log line a problem: the refusal itself stays one line, as every fatal error does.
  std::size_t errors = 0;
  std::string first;
  for (const auto& problem : checkCues(sheet)) {
    if (problem.severity == CueProblem::Severity::Warning) {
      Log::warning(source + ": " + describe(problem, sheet));
    } else {
      Log::error(source + ": " + describe(problem, sheet));
      if (errors++ == 0) first = describe(problem, sheet);
    }
  }
  if (errors > 0) {
    throw std::runtime_error(source + " cannot be played: " + first +
                             (errors > 1 ? " (and " + std::to_string(errors - 1) + " more error(s) above)" : "") +
                             "; zevarinte-console --check-cues lists the same");
  }
}

}  // namespace zv
