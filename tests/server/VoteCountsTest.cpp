/*
 * Checks the two steps that turn a votes answer into results: groupCounts reads one count for each
 * option of a group from a decoded answer, and takeCounts writes such a list back by position.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "server/VoteCounts.h"

namespace zv {
namespace {

VotingGroup group(std::vector<std::pair<std::string, std::int32_t>> options) {
  VotingGroup result;
  for (auto& [key, count] : options) {
    VotingElement option;
    option.VotableDBField = key;
    option.Result = count;
    result.Element.push_back(option);
  }
  return result;
}

// Counts are read by key, whatever the answer's order; what the answer does not carry stays.
TEST(VoteCounts, AGroupsCountsComeByKeyInOptionOrder) {
  const auto duca = group({{"voto1_duca", 4}, {"voto1_rigoletto", 9}});
  struct Case {
    const char* answer;
    std::vector<std::int32_t> counts;
  };
  // From {4, 9}, an answer with only voto1_duca at 7 gives {7, 9}. The voto2_ keys belong to no
  // option here, so both counts stay.
  for (const auto& c : {Case{R"({"VOTES":{"voto1_rigoletto":1,"voto1_duca":3}})", {3, 1}},
                        Case{R"({"VOTES":{"voto1_duca":7}})", {7, 9}},
                        Case{R"({"VOTES":{"voto2_duca":5,"voto2_rigoletto":6}})", {4, 9}},
                        Case{R"({"STATUS":"OK"})", {4, 9}}}) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(groupCounts(*JsonResponse::decode(c.answer), duca), c.counts);
  }
}

TEST(VoteCounts, TakenCountsBecomeTheResults) {
  auto voting = group({{"a", 0}, {"b", 0}});
  takeCounts(voting, groupCounts(*JsonResponse::decode(R"({"VOTES":{"b":2,"a":1}})"), voting));
  EXPECT_EQ(voting.Element[0].Result, 1);
  EXPECT_EQ(voting.Element[1].Result, 2);
}

}  // namespace
}  // namespace zv
