#pragma once
#include <cstdint>
#include <vector>

#include "server/JsonResponse.h"
#include "shared/VotingGroup.h"

namespace zv {

// A group's counts from a decoded answer, read by counter key, in the group's option order. An
// option whose key the answer does not carry keeps the count it had (its Result): an answer for
// another group, or none at all, changes nothing. The vote display and the console's decision
// both read counts this way.
std::vector<std::int32_t> groupCounts(const JsonResponse& answer, const VotingGroup& group);
// The counts, in option order, become the options' Results.
void takeCounts(VotingGroup& group, const std::vector<std::int32_t>& counts);

}  // namespace zv
