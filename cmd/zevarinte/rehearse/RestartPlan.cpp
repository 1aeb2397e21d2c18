/*
 * Draws the phones to restart in each vote by shuffling the audience's numbers with one seeded
 * generator.
 */
#include "RestartPlan.h"

#include <algorithm>
#include <numeric>
#include <random>

namespace zv::rehearse {

RestartPlan RestartPlan::draw(int phones, int perVote, unsigned seed, std::size_t votes) {
  RestartPlan plan;
  std::mt19937 random(seed * 7919u + 17u);
  std::vector<int> all(static_cast<std::size_t>(std::max(phones, 0)));
  std::iota(all.begin(), all.end(), 0);
  // With 20 phones, perVote 30 becomes 20 and a negative one 0, so the copy below stays within the
  // list.
  const auto chosen = static_cast<std::size_t>(std::clamp(perVote, 0, std::max(phones, 0)));
  for (std::size_t v = 0; v < votes; ++v) {
    std::shuffle(all.begin(), all.end(), random);
    std::vector<int> these(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(chosen));
    std::sort(these.begin(), these.end());
    plan.phonesOfVote.push_back(std::move(these));
  }
  return plan;
}

}  // namespace zv::rehearse
