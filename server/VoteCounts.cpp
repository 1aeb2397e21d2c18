/*
 * Reads a vote group's counts from a decoded answer and, as a separate step, writes counts back
 * into the group, so reading alone changes nothing.
 */
#include "server/VoteCounts.h"

#include <string_view>
#include <unordered_map>

namespace zv {

std::vector<std::int32_t> groupCounts(const JsonResponse& answer, const VotingGroup& group) {
  std::unordered_map<std::string_view, std::int32_t> byKey;
  for (const auto& [key, count] : answer.VOTES) byKey[key] = count;
  std::vector<std::int32_t> counts;
  counts.reserve(group.Element.size());
  for (const auto& option : group.Element) {
    const auto found = byKey.find(option.VotableDBField);
    counts.push_back(found != byKey.end() ? found->second : option.Result);
  }
  return counts;
}

void takeCounts(VotingGroup& group, const std::vector<std::int32_t>& counts) {
  // Stops at the shorter list: options beyond the end of counts keep their Result.
  for (std::size_t i = 0; i < group.Element.size() && i < counts.size(); ++i) group.Element[i].Result = counts[i];
}

}  // namespace zv
