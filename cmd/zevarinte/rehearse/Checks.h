#pragma once
#include <string>
#include <vector>

#include "ShowRecord.h"
#include "shared/VotingGroup.h"

namespace zv::rehearse {

// One consistency check of a rehearsed show and what it found.
struct Finding {
  std::string check;
  bool ok = true;
  std::vector<std::string> problems;
};

// The show is consistent when every finding is ok:
//  - every vote a phone sent is counted by the server, and nothing else is;
//  - every phone voted once in each vote that ran (the rehearsal's phones all vote);
//  - every phone restarted during a vote came back showing its vote made;
//  - the server counted as many phone ids in each vote that ran as there are phones;
//  - each vote that ran ended in a jump, the one its group's counts call for (a tie: Rigoletto);
//  - with the house screen: each reveal it showed names the side the console then jumped to;
//  - every clue a phone reported as new is in the server's set;
//  - every clue that joined the set during an investigation got its jingle;
//  - no program failed or logged an error, and the show ran to its end.
std::vector<Finding> checkShow(const ShowRecord& record, const std::vector<VotingGroup>& groups);

bool consistent(const std::vector<Finding>& findings);

}  // namespace zv::rehearse
