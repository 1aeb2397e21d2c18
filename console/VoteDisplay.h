#pragma once
#include <vector>

#include "console/VotingUIElements.h"

namespace zv {

class ServerData;

// Row i of count labels shows the vote of entry i of the branching table: label k the count of
// option k of that vote's group, as plain decimal digits.
void updateVoteRows(const std::vector<VotingUIElements>& rows, const ServerData& state);

}  // namespace zv
