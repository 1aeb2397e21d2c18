/*
 * Judges a recorded rehearsal by setting what the phones, the server, the console and the house
 * screen each noted against one another. Each check builds a Finding and adds a sentence for each
 * mismatch; checkShow runs them all and then derives ok from whether there are any, and consistent
 * sums that up. The checks only read the record, so none depends on another having run. Votes that
 * did not run are passed over, and most checks go through kBranchingVotes to find those that did.
 */
#include "Checks.h"

#include <algorithm>

#include "console/Branch.h"
#include "console/ClockText.h"

namespace zv::rehearse {
namespace {

std::string counts(long long duca, long long rigoletto) {
  return "Duca " + std::to_string(duca) + ", Rigoletto " + std::to_string(rigoletto);
}

// The enum's value serves as the index, so kBranchTimes has to keep the order of Branch.
std::string branchName(Branch branch) { return std::string(kBranchTimes[static_cast<std::size_t>(branch)].name); }

// On a flaky network a vote may be sent and not arrive before its vote closes (the phone says so);
// what must hold is that every vote a phone showed as counted is counted, once.
const std::map<std::string, long long>& phonesVotes(const ShowRecord& record) {
  return record.flakyNetwork ? record.votesCounted : record.votesSent;
}

Finding votesCounted(const ShowRecord& record) {
  Finding finding{record.flakyNetwork ? "every vote a phone showed as cast is counted once" : "every vote a phone sent is counted",
                  true, {}};
  // The server keeps its counts by group and the phones by key alone, so the groups are added up
  // before comparing.
  std::map<std::string, long long> counted;
  for (const auto& [group, keys] : record.serverVotes) {
    for (const auto& count : keys) counted[count.key] += count.count;
  }
  // The keys of both sides are joined, so a vote that only the server knows is reported as well as
  // one that it lost; the absent side counts as 0.
  std::set<std::string> keys;
  const auto& phones = phonesVotes(record);
  for (const auto& [key, n] : phones) keys.insert(key);
  for (const auto& [key, n] : counted) keys.insert(key);
  for (const auto& key : keys) {
    const long long sent = phones.count(key) ? phones.at(key) : 0;
    const long long server = counted.count(key) ? counted.at(key) : 0;
    if (sent != server) {
      finding.problems.push_back(key + ": the phones sent " + std::to_string(sent) + ", the server counts " +
                                 std::to_string(server));
    }
  }
  return finding;
}

// Recomputes the winner from the server's counts and compares it with the branch the console took.
// Element[0] has to be the Duca's option and Element[1] Rigoletto's.
Finding jumpsFollowCounts(const ShowRecord& record, const std::vector<VotingGroup>& groups) {
  Finding finding{"each jump is the one the counts call for", true, {}};
  for (const auto& vote : kBranchingVotes) {
    const bool ran = std::find(record.statuses.begin(), record.statuses.end(), vote.status) != record.statuses.end();
    auto jump = std::find_if(record.jumps.begin(), record.jumps.end(), [&](const Jump& j) { return j.vote == vote.status; });
    if (!ran) continue;
    if (jump == record.jumps.end()) {
      // In a show that stopped early the vote may still have been open, so a missing jump is a
      // problem only when the show reached its end.
      if (record.showEnded) finding.problems.push_back(std::string(vote.status) + " ran but the console never jumped");
      continue;
    }
    const auto group = static_cast<std::size_t>(vote.group);
    // Guards the two indexes below. A negative group turns into a huge number in the cast and is
    // caught here too.
    if (group >= groups.size() || groups[group].Element.size() < 2) {
      finding.problems.push_back("vote group " + std::to_string(group) + " has no two options");
      continue;
    }
    const long long duca = record.serverCount(vote.group, groups[group].Element[0].VotableDBField);
    const long long rigoletto = record.serverCount(vote.group, groups[group].Element[1].VotableDBField);
    // A tie goes to Rigoletto: 12 to 12 calls for vote.rigoletto, 13 to 12 for vote.duca.
    const std::string expected = branchName(duca > rigoletto ? vote.duca : vote.rigoletto);
    if (jump->branch != expected) {
      finding.problems.push_back(std::string(vote.status) + ": the server counts " + counts(duca, rigoletto) + " call for " +
                                 expected + ", the console jumped to " + jump->branch);
    }
    // Numbers can differ while the branch is right: a console that weighed 10 to 8 against a final
    // 11 to 8 is reported although both favour the Duca. Jumps recorded without counts skip this.
    if (jump->duca && jump->rigoletto && (*jump->duca != duca || *jump->rigoletto != rigoletto)) {
      finding.problems.push_back(std::string(vote.status) + ": the console weighed " + counts(*jump->duca, *jump->rigoletto) +
                                 ", the server's final counts are " + counts(duca, rigoletto));
    }
  }
  return finding;
}

// The rehearsal's phones vote in every vote: one that could not shows an audience left out.
Finding everyPhoneVoted(const ShowRecord& record, const std::vector<VotingGroup>& groups) {
  Finding finding{"every phone voted once in each vote", true, {}};
  for (const auto& vote : kBranchingVotes) {
    if (std::find(record.statuses.begin(), record.statuses.end(), vote.status) == record.statuses.end()) continue;
    const auto group = static_cast<std::size_t>(vote.group);
    if (group >= groups.size()) continue;
    std::vector<std::string> missing, twice;
    for (const auto& phone : record.phoneNames) {
      long long votes = 0;
      // The same choice as phonesVotes makes, here phone by phone: on a flaky network a vote sent
      // but not shown as counted does not count.
      const auto& byPhone = record.flakyNetwork ? record.votesCountedByPhone : record.votesByPhone;
      // A phone with no entry keeps 0 votes and so lands in missing. The votes are summed over the
      // group's options, so one vote for either side is a single vote and one for both is two.
      if (auto it = byPhone.find(phone); it != byPhone.end()) {
        for (const auto& option : groups[group].Element) {
          if (auto n = it->second.find(option.VotableDBField); n != it->second.end()) votes += n->second;
        }
      }
      if (votes == 0) missing.push_back(phone);
      if (votes > 1) twice.push_back(phone);
    }
    // Names at most five phones to keep the message short: seven give the first five "and 2 more".
    auto names = [](const std::vector<std::string>& phones) {
      std::string text;
      for (std::size_t i = 0; i < phones.size() && i < 5; ++i) text += (i ? ", " : "") + phones[i];
      return text + (phones.size() > 5 ? " and " + std::to_string(phones.size() - 5) + " more" : "");
    };
    if (!missing.empty()) {
      finding.problems.push_back(std::string(vote.status) + ": " + std::to_string(missing.size()) + " of " +
                                 std::to_string(record.phoneNames.size()) + " phones did not vote (" + names(missing) + ")");
    }
    if (!twice.empty()) finding.problems.push_back(std::string(vote.status) + ": voted more than once: " + names(twice));
  }
  return finding;
}

// Gives null for a status that is not one of the branching votes; the caller skips such restarts.
const BranchingVote* voteOfStatus(const std::string& status) {
  for (const auto& vote : kBranchingVotes) {
    if (vote.status == status) return &vote;
  }
  return nullptr;
}

// A phone restarted during a vote it had voted in comes back showing that vote made; that it
// sent nothing more is the "voted once" check's.
Finding restartedPhonesShowTheirVote(const ShowRecord& record, const std::vector<VotingGroup>& groups) {
  Finding finding{"every phone restarted during a vote came back showing its vote made", true, {}};
  for (const auto& restart : record.restarts) {
    const BranchingVote* vote = voteOfStatus(restart.vote);
    if (!vote || static_cast<std::size_t>(vote->group) >= groups.size()) continue;
    long long shown = 0;
    // Looks at what the phone showed, not at what it sent, since a phone that restored its vote
    // properly sends nothing after the restart.
    if (auto it = record.votesShown.find(restart.phone); it != record.votesShown.end()) {
      for (const auto& option : groups[static_cast<std::size_t>(vote->group)].Element) {
        if (auto n = it->second.find(option.VotableDBField); n != it->second.end()) shown += n->second;
      }
    }
    if (shown == 0) {
      finding.problems.push_back(restart.phone + ", restarted during " + restart.vote + " at " + formatClock(restart.clock) +
                                 ", did not show its vote made");
    }
  }
  return finding;
}

// The server counts a vote once per phone id; every phone voting once, each vote that ran has
// as many phone ids counted as there are phones.
Finding onePhoneIdAPhone(const ShowRecord& record) {
  Finding finding{"the server counted each vote's phone ids once a phone", true, {}};
  // Without the server's figures there is nothing to compare. That is a problem in itself only if
  // there were phones and the show ended.
  if (!record.serverVoters) {
    if (record.phones > 0 && record.showEnded) finding.problems.push_back("the server's get_presence could not be read");
    return finding;
  }
  for (const auto& vote : kBranchingVotes) {
    if (std::find(record.statuses.begin(), record.statuses.end(), vote.status) == record.statuses.end()) continue;
    const auto it = record.serverVoters->find(vote.group);
    // A vote that ran but has no entry counts as 0 phone ids, so it is reported whenever there
    // were phones.
    const long long voters = it == record.serverVoters->end() ? 0 : it->second;
    if (voters != record.phones) {
      finding.problems.push_back(std::string(vote.status) + ": the server counted " + std::to_string(voters) +
                                 " phone ids, the rehearsal started " + std::to_string(record.phones) + " phones");
    }
  }
  return finding;
}

// The hall sees the same winner the stage then plays: each vote the console ended in a jump had
// one reveal on the house screen, naming the side of that jump; the house reveals nothing else.
Finding houseRevealsMatchJumps(const ShowRecord& record) {
  // Works in two passes: the first takes the votes that ended in a jump and marks their reveals,
  // the second reports the reveals left unmarked. A rehearsal without a house screen passes.
  Finding finding{"each reveal the house screen showed names the side the console jumped to", true, {}};
  if (!record.house) return finding;
  std::vector<bool> matched(record.houseReveals.size(), false);
  for (const auto& vote : kBranchingVotes) {
    auto jump = std::find_if(record.jumps.begin(), record.jumps.end(), [&](const Jump& j) { return j.vote == vote.status; });
    if (jump == record.jumps.end()) continue;
    std::vector<std::size_t> reveals;
    for (std::size_t i = 0; i < record.houseReveals.size(); ++i) {
      if (record.houseReveals[i].group == vote.group) reveals.push_back(i);
    }
    if (reveals.empty()) {
      finding.problems.push_back(std::string(vote.status) + ": the console jumped to " + jump->branch +
                                 ", the house screen revealed nothing");
      continue;
    }
    for (std::size_t i : reveals) {
      // Marked before the side is compared, so a reveal of the wrong side is reported once, as
      // wrong, and not again below as one without a jump.
      matched[i] = true;
      const auto& reveal = record.houseReveals[i];
      // Any side other than "Duca" is read as Rigoletto's.
      const std::string revealed = branchName(reveal.side == "Duca" ? vote.duca : vote.rigoletto);
      if (revealed != jump->branch) {
        finding.problems.push_back(std::string(vote.status) + ": the house screen revealed " + reveal.side + " (" + revealed +
                                   "), the console jumped to " + jump->branch);
      }
    }
    if (reveals.size() > 1) {
      finding.problems.push_back(std::string(vote.status) + ": the house screen revealed it " + std::to_string(reveals.size()) + " times");
    }
  }
  for (std::size_t i = 0; i < matched.size(); ++i) {
    if (!matched[i]) {
      finding.problems.push_back("the house screen revealed vote group " + std::to_string(record.houseReveals[i].group) +
                                 " (" + record.houseReveals[i].side + "), which the console never ended in a jump");
    }
  }
  return finding;
}

// Checks one direction: a clue in the server's set that no phone reported is no problem here. The
// message names the first phone of the clue's entry, so an entry needs at least one.
Finding reportedCluesInSet(const ShowRecord& record) {
  Finding finding{"every clue a phone reported is in the server's set", true, {}};
  const std::set<long long> set(record.serverClues.begin(), record.serverClues.end());
  for (const auto& [clue, phones] : record.reportedClues) {
    if (!set.count(clue)) finding.problems.push_back("clue " + std::to_string(clue) + " reported by " + *phones.begin() + " is missing");
  }
  return finding;
}

bool isInvestigation(const std::string& status) { return status == "INVESTIGATION1" || status == "INVESTIGATION2"; }

Finding cluesHaveJingles(const ShowRecord& record) {
  Finding finding{"every clue in the set during an investigation got its jingle", true, {}};
  const std::set<long long> jingled(record.jingles.begin(), record.jingles.end());
  for (const auto& seen : record.sightings) {
    // Close to a status change the console's status may not be the one the clue arrived under, so
    // such a sighting proves nothing either way.
    if (!isInvestigation(seen.consoleStatus) || seen.nearStatusChange) continue;
    // Asks whether the clue has a jingle at all, not how many it had or when.
    if (!jingled.count(seen.clue)) {
      finding.problems.push_back("clue " + std::to_string(seen.clue) + " joined the set during " + seen.consoleStatus +
                                 " and got no jingle");
    }
  }
  return finding;
}

// The one check that reports a show cut short; several others stay quiet about what is missing in
// that case and rely on this one.
Finding programsRan(const ShowRecord& record) {
  Finding finding{"no program failed", true, {}};
  if (!record.showEnded) finding.problems.push_back("the show did not reach its end: " + record.stopReason);
  if (record.serverError) finding.problems.push_back("the server's final state: " + *record.serverError);
  for (const auto& program : record.programs) {
    if (program.failed) {
      finding.problems.push_back(program.name + " " + program.end +
                                 (program.lastLine.empty() ? "" : "; its last line: " + program.lastLine));
    }
    // Outside the test for failed, so errors noted by a program that ended well are reported too.
    for (const auto& error : program.errors) finding.problems.push_back(program.name + ": " + error);
  }
  return finding;
}

}  // namespace

std::vector<Finding> checkShow(const ShowRecord& record, const std::vector<VotingGroup>& groups) {
  std::vector<Finding> findings{votesCounted(record), everyPhoneVoted(record, groups), restartedPhonesShowTheirVote(record, groups),
                                onePhoneIdAPhone(record), jumpsFollowCounts(record, groups), houseRevealsMatchJumps(record),
                                reportedCluesInSet(record),
                                cluesHaveJingles(record), programsRan(record)};
  // The checks start with ok true and never change it. It is settled here, so a new check need
  // only add its problems and be listed above.
  for (auto& finding : findings) finding.ok = finding.problems.empty();
  return findings;
}

// An empty list counts as consistent, as std::all_of is true for no elements.
bool consistent(const std::vector<Finding>& findings) {
  return std::all_of(findings.begin(), findings.end(), [](const Finding& f) { return f.ok; });
}

}  // namespace zv::rehearse
