#pragma once
#include <cstddef>
#include <vector>

namespace zv::rehearse {

// Which phones the rehearsal restarts during each vote, once they have voted: perVote different
// phones a vote (all of them when perVote is more), drawn from the seed so that a rehearsal can
// be run again alike. Each vote draws anew, so a phone may be restarted in several votes.
struct RestartPlan {
  std::vector<std::vector<int>> phonesOfVote;  // vote index -> phones, ascending

  static RestartPlan draw(int phones, int perVote, unsigned seed, std::size_t votes);
};

}  // namespace zv::rehearse
