/*
 * Swaps in a new set and reports the difference: with {1, 2} held, items 2, 3, 3 leave {2, 3} and
 * return 1, 3.
 */
#include "console/ClueSet.h"

#include <algorithm>
#include <iterator>

namespace zv::ClueSet {

std::vector<std::int32_t> replace(std::set<std::int32_t>& current, const std::vector<std::int32_t>& items) {
  // Copied before the next line overwrites it.
  const auto previous = current;
  current = std::set<std::int32_t>(items.begin(), items.end());
  std::vector<std::int32_t> changed;
  std::set_symmetric_difference(previous.begin(), previous.end(), current.begin(), current.end(),
                                std::back_inserter(changed));
  return changed;
}

}  // namespace zv::ClueSet
