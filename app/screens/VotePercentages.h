#pragma once
#include <cstdint>

namespace zv {

// The shares of a two-option vote as the phones show them: one is added to each count, so that no
// votes at all read as an even split. Counts below zero count as zero.
struct VoteShares {
  float share0 = 0.5f;  // fill amounts, 0..1
  float share1 = 0.5f;
  std::int64_t percent0 = 50;  // whole percentages, halves to the even neighbour
  std::int64_t percent1 = 50;
};

// Exact for any 32-bit counts: the percentages are worked out in integers, so a share that is
// exactly half a per cent rounds to the even neighbour however large the counts.
VoteShares voteShares(std::int64_t count0, std::int64_t count1);

}  // namespace zv
