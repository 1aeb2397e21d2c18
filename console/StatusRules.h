#pragma once
#include <functional>
#include <optional>
#include <string>

#include "console/Branch.h"

namespace zv {

class ServerData;
class Timecodes;

// What the play position and the counts decide, with no state of their own.
namespace StatusRules {

// The status of the cue under the position ("OK" between cues, on a boundary, past the end or
// without a sheet). The position is read afresh for each test: the track plays on meanwhile.
std::string statusAt(const Timecodes* sheet, const std::function<float()>& position);

// Option 0 (Duca) beats option 1 (Rigoletto) of the group; a tie, or a missing group, does not.
bool ducaWins(const ServerData* state, int group);
// "Duca 3, Rigoletto 1" for the log, or "no counts".
std::string countsText(const ServerData* state, int group);

// The branching vote that ended between two ticks (the vote's status, then "OK"), if any.
std::optional<BranchingVote> voteEnded(const std::optional<std::string>& previous,
                                       const std::optional<std::string>& current);

bool isInvestigation(const std::optional<std::string>& status);

}  // namespace StatusRules
}  // namespace zv
