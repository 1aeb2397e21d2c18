#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "LogLine.h"

namespace zv::rehearse {

// A jump the console logged when a vote ended.
struct Jump {
  std::string vote;    // "VOTING1", ... ; empty for a jump that no vote made
  std::string branch;  // "FirstBranchDuca", ...
  double target = 0;
  std::optional<double> clock;  // the console's clock
  std::optional<long long> duca, rigoletto;  // the counts the console weighed, when it logged them
};

// A phone the rehearsal restarted during a vote, once it had voted.
struct PhoneRestart {
  std::string phone;  // "phone 7"
  std::string vote;   // the status then: "VOTING1", ...
  double clock = 0;   // the console's clock
};

// A vote's winner as the house screen revealed it.
struct HouseReveal {
  int group = 0;
  std::string side;  // "Duca" or "Rigoletto"
  std::optional<double> clock;  // the house screen's own clock
};

// A program the rehearsal ran, or one of its phones, and how it went.
struct ProgramRecord {
  std::string name;
  std::vector<std::string> errors;  // error lines
  std::size_t warnings = 0;
  std::string end;                  // how it ended
  bool failed = false;              // ended on its own before the rehearsal stopped it, or not with 0
  std::string logFile;
  std::string lastLine;             // the last line it wrote, for one that failed
  bool phone = false;               // a phone ("phone 7"): the report groups those that went well
  std::string firstWarning = {};    // so that a count of warnings says what they are about
};

// When the rehearsal first saw a clue in the server's set, and what the console was doing then.
struct ClueSighting {
  long long clue = 0;
  std::string consoleStatus;   // the status the console had written last
  bool nearStatusChange = false;  // within a moment of a change of that status: either side may hold
};

// A vote group's counter keys with the server's final counts.
struct VoteCount {
  std::string key;
  long long count = 0;
};

// Everything the rehearsal learnt: from the programs' logs, from watching the server, and the
// server's final state.
struct ShowRecord {
  int phones = 0;
  int drawnPhones = 0;
  std::optional<std::string> flakyNetwork;  // with --flaky-network: what the relays did
  int browserPhones = 0;  // of phones, pages of the browser app
  double timeScale = 1;
  unsigned seed = 0;
  double wallSeconds = 0;
  double cpuSeconds = 0;                 // of every program the rehearsal ran, once they ended
  unsigned long long peakMemoryBytes = 0;  // the largest sum of their resident memory seen
  double showSeconds = 0;  // the console's clock at the end
  bool showEnded = false;  // the console stopped the show
  std::string stopReason;  // why the rehearsal ended

  std::vector<std::string> statuses;  // each change of the status the console wrote, in order
  std::vector<Jump> jumps;
  std::vector<long long> jingles;  // clues whose jingle started, in order
  std::size_t jinglesEnded = 0;

  std::map<std::string, long long> votesSent;              // counter key -> votes the phones sent
  std::map<std::string, long long> votesCounted;           // counter key -> votes shown as counted
  std::map<std::string, std::map<std::string, long long>> votesCountedByPhone;  // phone -> key -> votes
  std::vector<std::string> phoneNames;                     // every phone, each voting in every vote
  std::map<std::string, std::map<std::string, long long>> votesByPhone;  // phone -> key -> votes
  std::map<std::string, std::map<std::string, long long>> votesShown;  // phone -> key -> shown as made, not sent
  std::vector<PhoneRestart> restarts;
  std::map<long long, std::set<std::string>> reportedClues;  // clue -> phones that found it new
  std::map<std::string, long long> outcomes;               // message shown (or "new clue") -> count
  std::size_t alerts = 0, alertsPressed = 0;

  bool house = false;  // the house screen ran beside the show
  std::vector<HouseReveal> houseReveals;

  std::vector<ClueSighting> sightings;
  std::vector<long long> serverClues;                      // the server's final set, in its order
  std::map<int, std::vector<VoteCount>> serverVotes;       // group -> final counts
  std::optional<std::map<int, long long>> serverVoters;    // group -> phone ids counted (get_presence)
  std::optional<std::string> serverStatus;
  std::optional<std::string> serverError;                  // the final state could not be read

  std::vector<ProgramRecord> programs;

  // The server's final count of key in group; 0 when the server had none.
  long long serverCount(int group, const std::string& key) const {
    auto it = serverVotes.find(group);
    if (it == serverVotes.end()) return 0;
    for (const auto& count : it->second) {
      if (count.key == key) return count.count;
    }
    return 0;
  }
};

}  // namespace zv::rehearse
