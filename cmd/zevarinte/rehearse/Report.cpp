/*
 * Turns a finished rehearsal's record and its check findings into a report, once as text for a
 * reader and once as JSON. Both forms take their votes from the same helper, which joins the
 * branching votes that ran with the server's counts and the console's jumps, and their last
 * verdict from consistent(), so the two agree. The text shortens long lists of errors and
 * problems, while the JSON carries them whole. Nothing here changes the record; writeReport alone
 * touches the disk.
 */
#include "Report.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "console/Branch.h"
#include "app/screens/InvestigationScreenRules.h"
#include "console/ClockText.h"

namespace zv::rehearse {
namespace {

// Joins the numbers with single spaces: 3, 7 and 12 give "3 7 12". An empty list gives "none", so
// the report's lines do not end in a bare colon.
std::string list(const std::vector<long long>& numbers) {
  std::string text;
  for (auto n : numbers) text += (text.empty() ? "" : " ") + std::to_string(n);
  return text.empty() ? "none" : text;
}

// One entry a branching vote that ran.
struct VoteLine {
  std::string status;
  int group;
  std::string question;
  std::vector<std::pair<std::string, long long>> counts;  // key, server count
  // Worked out here from the server's counts, not from the console's jump, so the report can show
  // the two disagreeing; "" when there were fewer than two counts.
  std::string winner;
  std::string jump;  // "" when none
  std::optional<double> clock;
};

// Keeps the order of kBranchingVotes, not that in which the votes ran. A vote's group number
// doubles as its index in groups; with too few groups the line still appears, but with no
// question, counts or winner.
std::vector<VoteLine> votes(const ShowRecord& record, const std::vector<VotingGroup>& groups) {
  std::vector<VoteLine> lines;
  for (const auto& vote : kBranchingVotes) {
    // A vote counts as run once the console wrote its status; one that a rehearsal stopped early
    // did not reach is left out rather than shown with zero counts.
    if (std::find(record.statuses.begin(), record.statuses.end(), vote.status) == record.statuses.end()) continue;
    VoteLine line{std::string(vote.status), vote.group, "", {}, "", "", std::nullopt};
    const auto group = static_cast<std::size_t>(vote.group);
    if (group < groups.size()) {
      line.question = groups[group].Question;
      for (const auto& option : groups[group].Element) {
        // serverCount gives 0 for a key the server did not have, so each option gets an entry, in
        // the order of the group's options, which the winner below relies on.
        line.counts.emplace_back(option.VotableDBField, record.serverCount(vote.group, option.VotableDBField));
      }
    }
    // The first option stands for Duca and the second for Rigoletto; a third would be listed but
    // not weighed. Duca needs strictly more: 12 to 9 gives Duca, 10 to 10 gives Rigoletto.
    if (line.counts.size() >= 2) line.winner = line.counts[0].second > line.counts[1].second ? "Duca" : "Rigoletto";
    for (const auto& jump : record.jumps) {
      if (jump.vote == vote.status) {
        // The loop has no break: should a vote have several jumps on record, the last one logged
        // is reported. The clock may stay empty even then, since a console line without a stamp
        // leaves the jump without one.
        line.jump = jump.branch;
        line.clock = jump.clock;
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// The app's Italian answers to a scanned code, in a word or two for the report's reader.
std::string meaning(const std::string& message) {
  using namespace clue_messages;
  if (message == "new clue") return "";
  if (message == kNotWanted) return "  (not wanted now: no clue, or one of the other investigation)";
  if (message == kZero) return "  (a zero: no clue)";
  if (message == kAlreadyCollected) return "  (already collected)";
  if (message == kNotNow) return "  (not now: no investigation running)";
  return "";
}

void programLine(std::ostringstream& out, const ProgramRecord& program) {
  out << "  " << program.name << ": " << (program.end.empty() ? "-" : program.end) << ", " << program.errors.size()
      << " error(s), " << program.warnings << " warning(s)" << (program.failed ? "  FAILED" : "") << "\n";
  // The count above covers all errors while at most five are listed, so a program with 200 errors
  // shows that count and five lines.
  for (std::size_t i = 0; i < program.errors.size() && i < 5; ++i) out << "      " << program.errors[i] << "\n";
  if (!program.firstWarning.empty()) out << "      first warning: " << program.firstWarning << "\n";
}

// The programs, then the phones: one line for all those that ended as they should (stopped at the
// end, no error), then each other phone on a line of its own.
void programLines(std::ostringstream& out, const ShowRecord& record) {
  std::size_t clean = 0, warnings = 0;
  std::string firstWarning;
  std::vector<const ProgramRecord*> others;
  for (const auto& program : record.programs) {
    if (!program.phone) {
      programLine(out, program);
    } else if (!program.failed && program.errors.empty()) {
      ++clean;
      warnings += program.warnings;
      if (firstWarning.empty()) firstWarning = program.firstWarning;
    } else {
      others.push_back(&program);
    }
  }
  if (clean > 0) {
    out << "  " << clean << " phone" << (clean == 1 ? "" : "s") << ": stopped at the end, no errors, " << warnings
        << " warning(s) in all\n";
    if (!firstWarning.empty()) out << "      first warning: " << firstWarning << "\n";
  }
  for (const auto* phone : others) programLine(out, *phone);
}

// The map's keys come out in ascending order and once each, however many phones found the clue;
// the server's clues keep the server's order, so the two printed lists may differ in order alone.
std::vector<long long> reported(const ShowRecord& record) {
  std::vector<long long> clues;
  for (const auto& [clue, phones] : record.reportedClues) clues.push_back(clue);
  return clues;
}

// Which phones were restarted, a line a vote: "VOTING1 at 0:20:14: phone 3, phone 7 at 0:20:15".
void restartLines(std::ostringstream& out, const ShowRecord& record) {
  if (record.restarts.empty()) return;
  out << "  phones restarted once they had voted (" << record.restarts.size() << "):\n";
  std::string vote;
  for (const auto& restart : record.restarts) {
    // A new vote closes the previous line and opens its own, so the restarts must lie grouped by
    // vote; a vote that came back after another would get a second line.
    if (restart.vote != vote) out << (vote.empty() ? "" : "\n") << "    " << restart.vote << ":";
    else out << ",";
    vote = restart.vote;
    out << " " << restart.phone << " at " << formatClock(restart.clock);
  }
  out << "\n";
}

}  // namespace

std::string reportText(const ShowRecord& record, const std::vector<VotingGroup>& groups, const std::vector<Finding>& findings) {
  std::ostringstream out;
  out << "Rehearsal: " << record.phones << " phones (" << record.drawnPhones << " drawn"
      << (record.browserPhones ? ", " + std::to_string(record.browserPhones) + " in a browser" : std::string()) << "), time scale " << record.timeScale << ", seed " << record.seed << "\n";
  // Adding 0.5 before the cast rounds to the nearest second: 172.6 shows as 173.
  out << "Show time " << formatClock(record.showSeconds) << " in " << static_cast<long long>(record.wallSeconds + 0.5)
      << " s of wall time";
  if (record.wallSeconds > 0) {
    // Below the time scale asked for when the console waited for the phones.
    char pace[64];
    std::snprintf(pace, sizeof pace, " (%.0fx real time)", record.showSeconds / record.wallSeconds);
    out << pace;
  }
  out << "; " << (record.showEnded ? "the show ran to its end" : "stopped early: " + record.stopReason) << "\n";
  char cost[160];
  // CPU time over wall time is the average number of busy cores: 340 s in 170 s is 2.00. Memory is
  // in millions of bytes, not MiB.
  std::snprintf(cost, sizeof cost, "Cost: %.0f s of CPU (%.2f cores on average), at most %.0f MB of memory for all programs together\n",
                record.cpuSeconds, record.wallSeconds > 0 ? record.cpuSeconds / record.wallSeconds : 0.0,
                static_cast<double>(record.peakMemoryBytes) / 1e6);
  out << cost;
  if (record.flakyNetwork) out << "Flaky network: " << *record.flakyNetwork << "\n";

  out << "\nVotes\n";
  for (const auto& vote : votes(record, groups)) {
    out << "  " << vote.status << " (group " << vote.group << "):";
    for (const auto& [key, count] : vote.counts) out << " " << key << " " << count;
    out << "; winner " << (vote.winner.empty() ? "-" : vote.winner) << "; jump "
        << (vote.jump.empty() ? "none" : vote.jump + (vote.clock ? " at " + formatClock(*vote.clock) : "")) << "\n";
  }
  std::size_t sent = 0;
  for (const auto& [key, n] : record.votesSent) sent += static_cast<std::size_t>(n);
  out << "  votes the phones sent: " << sent << "\n";
  if (record.flakyNetwork) {
    std::size_t counted = 0;
    for (const auto& [key, n] : record.votesCounted) counted += static_cast<std::size_t>(n);
    out << "  votes the phones showed as counted: " << counted << "\n";
  }
  restartLines(out, record);

  out << "\nClues\n";
  out << "  in the server's set (" << record.serverClues.size() << "): " << list(record.serverClues) << "\n";
  const auto found = reported(record);
  out << "  reported new by the phones (" << found.size() << "): " << list(found) << "\n";
  out << "  jingles the console played (" << record.jingles.size() << "): " << list(record.jingles) << "\n";

  out << "\nPhones' outcomes\n";
  for (const auto& [message, count] : record.outcomes) out << "  " << count << " x " << message << meaning(message) << "\n";
  out << "  alerts shown " << record.alerts << ", pressed " << record.alertsPressed << "\n";

  out << "\nPrograms\n";
  programLines(out, record);

  out << "\nChecks\n";
  for (const auto& finding : findings) {
    out << "  [" << (finding.ok ? "ok" : "FAIL") << "] " << finding.check << "\n";
    for (std::size_t i = 0; i < finding.problems.size() && i < 10; ++i) out << "      " << finding.problems[i] << "\n";
    // With 13 problems, ten are listed and this line says 3 more.
    if (finding.problems.size() > 10) out << "      ... and " << finding.problems.size() - 10 << " more\n";
  }
  out << (consistent(findings) ? "CONSISTENT" : "INCONSISTENT") << "\n";
  return out.str();
}

nlohmann::json reportJson(const ShowRecord& record, const std::vector<VotingGroup>& groups, const std::vector<Finding>& findings) {
  using nlohmann::json;
  json report;
  report["phones"] = record.phones;
  report["drawnPhones"] = record.drawnPhones;
  report["browserPhones"] = record.browserPhones;
  report["timeScale"] = record.timeScale;
  report["seed"] = record.seed;
  report["wallSeconds"] = record.wallSeconds;
  report["showSeconds"] = record.showSeconds;
  report["showEnded"] = record.showEnded;
  report["cpuSeconds"] = record.cpuSeconds;
  report["peakMemoryBytes"] = record.peakMemoryBytes;
  report["stopReason"] = record.stopReason;
  json voteList = json::array();
  for (const auto& vote : votes(record, groups)) {
    // A JSON object sorts its keys, so the options' order, by which the winner was chosen, cannot
    // be read back from counts.
    json counts = json::object();
    for (const auto& [key, count] : vote.counts) counts[key] = count;
    // A vote without a jump carries null here, not an empty string.
    voteList.push_back({{"status", vote.status}, {"group", vote.group}, {"question", vote.question}, {"counts", counts},
                        {"winner", vote.winner}, {"jump", vote.jump.empty() ? json() : json(vote.jump)}});
  }
  report["votes"] = voteList;
  report["votesSent"] = record.votesSent;
  // Both keys are present only for a rehearsal with a flaky network; a reader of the JSON must
  // expect them to be missing otherwise.
  if (record.flakyNetwork) {
    report["votesCounted"] = record.votesCounted;
    report["flakyNetwork"] = *record.flakyNetwork;
  }
  json restarts = json::array();
  for (const auto& restart : record.restarts) {
    restarts.push_back({{"phone", restart.phone}, {"vote", restart.vote}, {"clock", restart.clock}});
  }
  report["restarts"] = restarts;
  json reveals = json::array();
  for (const auto& reveal : record.houseReveals) reveals.push_back({{"group", reveal.group}, {"side", reveal.side}});
  report["houseReveals"] = reveals;
  json clues;
  clues["serverSet"] = record.serverClues;
  clues["reportedByPhones"] = reported(record);
  report["clues"] = clues;
  report["jingles"] = record.jingles;
  report["outcomes"] = record.outcomes;
  report["statuses"] = record.statuses;
  json programs = json::array();
  for (const auto& program : record.programs) {
    programs.push_back({{"name", program.name}, {"end", program.end}, {"failed", program.failed}, {"errors", program.errors},
                        {"warnings", program.warnings}, {"log", program.logFile},
                        {"lastLine", program.lastLine}, {"phone", program.phone}});
  }
  report["programs"] = programs;
  json checks = json::array();
  for (const auto& finding : findings) checks.push_back({{"check", finding.check}, {"ok", finding.ok}, {"problems", finding.problems}});
  report["checks"] = checks;
  report["consistent"] = consistent(findings);
  return report;
}

void writeReport(const std::filesystem::path& file, const nlohmann::json& report) {
  std::ofstream out(file);
  out << report.dump(2) << "\n";
  // A file that could not be opened leaves the stream failed, and writing to it does nothing, so
  // this one check after the write covers opening as well.
  if (!out) throw std::runtime_error("the report cannot be written to " + file.string());
}

}  // namespace zv::rehearse
