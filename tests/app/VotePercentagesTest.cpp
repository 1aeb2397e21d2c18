#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "app/screens/VotePercentages.h"

namespace zv {
namespace {

TEST(VotePercentagesTest, OneIsAddedToEachCountAndHalvesGoToTheEvenNeighbour) {
  constexpr std::int64_t big = std::numeric_limits<std::int32_t>::max();
  struct Case {
    std::int64_t a, b;
    std::int64_t percent0, percent1;
    float share0;
  };
  const Case cases[] = {
      {0, 0, 50, 50, 0.5f},
      {1, 0, 67, 33, 2.0f / 3},
      {3, 1, 67, 33, 4.0f / 6},
      {99, 0, 99, 1, 100.0f / 101},
      {0, 99, 1, 99, 1.0f / 101},
      // exactly half a per cent: 1.5% to 2, 98.5% to 98; 0.5% to 0, 99.5% to 100
      {2, 196, 2, 98, 3.0f / 200},
      {0, 198, 0, 100, 1.0f / 200},
      // 2.5% to 2, 97.5% to 98 (in single precision 0.015f * 100 is 1.4999999, which is why the
      // percentages are worked out in integers)
      {4, 194, 2, 98, 5.0f / 200},
      // counts a float cannot hold: 2^24 + 1 and 2^24 differ, and their half-way sum is exact
      {16777217, 16777216, 50, 50, 0.5f},
      // 100 * 2^31 overflows 32 bits; the largest counts still split evenly
      {big, big, 50, 50, 0.5f},
      {big, 0, 100, 0, 1.0f},
      // 0.5% exactly with counts in the millions: 10000000 of 2000000000
      {9999999, 1989999999, 0, 100, 0.005f},
      {29999999, 1969999999, 2, 98, 0.015f},
      // counts below zero count as zero
      {-5, 0, 50, 50, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " / " + std::to_string(c.b));
    const VoteShares shares = voteShares(c.a, c.b);
    EXPECT_EQ(shares.percent0, c.percent0);
    EXPECT_EQ(shares.percent1, c.percent1);
    EXPECT_NEAR(shares.share0, c.share0, 1e-6);
    EXPECT_NEAR(shares.share0 + shares.share1, 1.0f, 1e-6);
  }
}

}  // namespace
}  // namespace zv
