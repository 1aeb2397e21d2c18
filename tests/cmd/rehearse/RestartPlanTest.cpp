/*
 * Checks which phones RestartPlan::draw picks for each vote, given the number of phones, the
 * restarts per vote, the seed and the number of votes. The result holds one list of phone indices
 * per vote, counted from 0, and is repeatable for a given seed.
 */
#include <gtest/gtest.h>

#include <set>

#include "rehearse/RestartPlan.h"

namespace zv::rehearse {
namespace {

TEST(RestartPlan, DrawsDistinctPhonesEachVoteAndTheSameForTheSameSeed) {
  const auto plan = RestartPlan::draw(20, 3, 7, 3);
  ASSERT_EQ(plan.phonesOfVote.size(), 3u);
  std::set<int> everyone;
  for (const auto& phones : plan.phonesOfVote) {
    EXPECT_EQ(std::set<int>(phones.begin(), phones.end()).size(), 3u) << "three different phones";
    for (int k : phones) {
      EXPECT_GE(k, 0);
      EXPECT_LT(k, 20);
      everyone.insert(k);
    }
  }
  // Repeating one trio in all three votes would leave exactly 3 here.
  EXPECT_GT(everyone.size(), 3u) << "each vote draws anew";
  EXPECT_EQ(RestartPlan::draw(20, 3, 7, 3).phonesOfVote, plan.phonesOfVote);
  EXPECT_NE(RestartPlan::draw(20, 3, 8, 3).phonesOfVote, plan.phonesOfVote);
}

TEST(RestartPlan, NeverMoreThanTheAudience) {
  struct Case {
    int phones, perVote;
    std::size_t chosen;
  };
  // The smaller number wins: 9 asked of 4 phones gives 4. With nothing to choose, each vote still
  // has its list, an empty one.
  for (const Case c : {Case{4, 9, 4}, Case{4, 0, 0}, Case{0, 3, 0}, Case{1, 1, 1}}) {
    const auto plan = RestartPlan::draw(c.phones, c.perVote, 1, 2);
    ASSERT_EQ(plan.phonesOfVote.size(), 2u);
    for (const auto& phones : plan.phonesOfVote) EXPECT_EQ(phones.size(), c.chosen) << c.phones << " phones, " << c.perVote;
  }
}

}  // namespace
}  // namespace zv::rehearse
