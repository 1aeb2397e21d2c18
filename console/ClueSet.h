#pragma once
#include <cstdint>
#include <set>
#include <vector>

namespace zv {

// The clue numbers of the latest accepted items answer, and what each new answer changed.
namespace ClueSet {

// Replaces `current` with the numbers of `items` (duplicates collapse) and returns the numbers in
// exactly one of the two, appeared and vanished alike, in ascending order.
std::vector<std::int32_t> replace(std::set<std::int32_t>& current, const std::vector<std::int32_t>& items);

}  // namespace ClueSet
}  // namespace zv
