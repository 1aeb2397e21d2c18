// Which panel the house shows for which status, and the reveal after a branching vote.
#include <gtest/gtest.h>

#include <vector>

#include "house/HouseStage.h"
#include "shared/ServerData.h"
#include "shared/VotingFile.h"

namespace zv {
namespace {

using Panel = HouseStage::Panel;
using St = ServerStatus;

TEST(HouseStage, EachStatusShowsItsPanel) {
  const struct {
    St status;
    Panel panel;
  } cases[] = {
      {St::NotStarted, Panel::Join},     {St::InProgress, Panel::Join},     {St::Ok, Panel::Join},
      {St::Error, Panel::Join},          {St::Investigation1, Panel::Clues}, {St::Investigation2, Panel::Clues},
      {St::Voting1, Panel::Vote},        {St::Voting2, Panel::Vote},        {St::Voting4, Panel::Vote},
      {St::Voting3, Panel::Join},        {St::Voting5, Panel::Join},
  };
  ServerData state(loadVotingFile(defaultVotingFile()));
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    HouseStage stage;
    stage.follow(c.status, state, 1.0);
    EXPECT_EQ(stage.panel(), c.panel);
    EXPECT_FALSE(stage.outcome());
  }
  HouseStage stage;
  stage.follow(St::Voting2, state, 1.0);
  EXPECT_EQ(stage.group(), 1);
  stage.follow(St::Voting4, state, 2.0);
  EXPECT_EQ(stage.group(), 3);
}

// The side is the one the console jumps to: Duca only with more votes, a tie is Rigoletto's.
TEST(HouseStage, TheRevealNamesTheSideTheConsolePicks) {
  const struct {
    St vote;
    int group;
    int duca, rigoletto;
    int winner;
    bool tie;
  } cases[] = {
      {St::Voting1, 0, 3, 1, 0, false}, {St::Voting1, 0, 1, 3, 1, false}, {St::Voting1, 0, 5, 5, 1, true},
      {St::Voting2, 1, 0, 0, 1, true},  {St::Voting4, 3, 101, 100, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.group) + ": " + std::to_string(c.duca) + " to " + std::to_string(c.rigoletto));
    ServerData state(loadVotingFile(defaultVotingFile()));
    HouseStage stage;
    stage.follow(St::InProgress, state, 0.0);
    stage.follow(c.vote, state, 1.0);
    state.VotingGroup[c.group].Element[0].Result = c.duca;
    state.VotingGroup[c.group].Element[1].Result = c.rigoletto;
    stage.follow(St::Ok, state, 10.0);
    ASSERT_EQ(stage.panel(), Panel::Reveal);
    ASSERT_TRUE(stage.outcome());
    EXPECT_EQ(stage.outcome()->group, c.group);
    EXPECT_EQ(stage.outcome()->winner, c.winner);
    EXPECT_EQ(stage.outcome()->tie, c.tie);
    EXPECT_EQ(stage.group(), c.group);
  }
}

TEST(HouseStage, TheRevealLastsItsTimeThenTheShowGoesOn) {
  ServerData state(loadVotingFile(defaultVotingFile()));
  HouseStage stage;
  stage.follow(St::Voting1, state, 1.0);
  stage.follow(St::Ok, state, 10.0);
  stage.follow(St::Ok, state, 11.0);
  stage.follow(St::InProgress, state, 12.0);  // the next section starts: the reveal stays up
  stage.tick(10.0 + HouseStage::kRevealSeconds - 0.01);
  EXPECT_EQ(stage.panel(), Panel::Reveal);
  stage.tick(10.0 + HouseStage::kRevealSeconds);
  EXPECT_EQ(stage.panel(), Panel::Join);
  EXPECT_FALSE(stage.outcome());

  // A new investigation or vote does not wait for the reveal to end.
  for (St next : {St::Investigation2, St::Voting2}) {
    HouseStage early;
    early.follow(St::Voting1, state, 1.0);
    early.follow(St::Ok, state, 2.0);
    early.follow(next, state, 3.0);
    EXPECT_NE(early.panel(), Panel::Reveal);
  }
}

TEST(HouseStage, OnlyABranchingVoteEndingInOkIsRevealed) {
  ServerData state(loadVotingFile(defaultVotingFile()));
  const std::vector<std::vector<St>> sequences = {
      {St::Ok},                                 // the house started after the vote
      {St::Voting1, St::InProgress},            // not the console's end of a vote
      {St::Voting3, St::Ok},                    // a vote that branches nothing
      {St::Investigation1, St::Ok},
      {St::Voting1, St::Ok, St::Ok},            // already revealed once: no second one later
  };
  for (const auto& sequence : sequences) {
    HouseStage stage;
    double t = 0.0;
    for (St status : sequence) stage.follow(status, state, t += 1.0);
    if (sequence.size() == 3) {
      stage.tick(t + HouseStage::kRevealSeconds);
      stage.follow(St::Ok, state, t + HouseStage::kRevealSeconds + 1);
    }
    EXPECT_NE(stage.panel(), Panel::Reveal) << sequence.size();
  }
}

}  // namespace
}  // namespace zv
