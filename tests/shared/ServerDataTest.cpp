/*
 * Checks which parts of ServerData a reset clears and which it keeps, and that the asset sits in
 * the reset registry only while a store has it loaded. It also covers two small mappings: from a
 * status to its voting group, and from a clue number to its asset path.
 */
#include <gtest/gtest.h>

#include "engine/AssetStore.h"
#include "shared/ClueType.h"
#include "shared/ResetManager.h"
#include "shared/ServerData.h"

namespace zv {
namespace {

// The results 12, 3 and 12 are not zero, so a reset that skipped an option would show.
std::vector<VotingGroup> twoGroups() {
  return {{"Chi?", {{"duca", "Il Duca", "Textures/Voting/duca.png", 12}, {"rigoletto", "Rigoletto", "r.png", 3}}},
          {"Dove?", {{"duca", "Il Duca", "d.png", 12}}}};
}

TEST(ServerData, ResetReturnsRunTimeValuesAndKeepsAuthoredOnes) {
  ServerData data(twoGroups());
  data.ServerStatus = ServerStatus::Voting2;
  data.InvestigationItems = {3, 7};
  data.Wait = true;
  data.Reset();
  EXPECT_EQ(data.ServerStatus, ServerStatus::NotStarted);
  EXPECT_TRUE(data.InvestigationItems.empty());
  EXPECT_FALSE(data.Wait);
  // A fresh copy serves as the reference, since data has been changed by the reset.
  auto authored = twoGroups();
  // Fatal, because the loops index data by the sizes of the reference.
  ASSERT_EQ(data.VotingGroup.size(), 2u);
  for (std::size_t g = 0; g < authored.size(); ++g) {
    EXPECT_EQ(data.VotingGroup[g].Question, authored[g].Question);
    for (std::size_t e = 0; e < authored[g].Element.size(); ++e) {
      const auto& option = data.VotingGroup[g].Element[e];
      EXPECT_EQ(option.Result, 0);
      EXPECT_EQ(option.VotableDBField, authored[g].Element[e].VotableDBField);
      EXPECT_EQ(option.VotableName, authored[g].Element[e].VotableName);
      EXPECT_EQ(option.VotableSprite, authored[g].Element[e].VotableSprite);
    }
  }
}

TEST(ServerData, ResetWithoutGroups) {
  ServerData data;
  data.ServerStatus = ServerStatus::Ok;
  data.InvestigationItems = {5};
  data.Wait = true;
  data.Reset();
  EXPECT_EQ(data.ServerStatus, ServerStatus::NotStarted);
  EXPECT_TRUE(data.InvestigationItems.empty());
  EXPECT_FALSE(data.Wait);
}

TEST(ServerData, RegistersWhileLoaded) {
  AssetStore store;
  // Compared as a difference, because the table is shared by the whole run and may already hold
  // entries.
  auto before = ResetManager::table().size();
  auto data = store.add("ServerData", std::make_shared<ServerData>(twoGroups()));
  EXPECT_EQ(ResetManager::table().size(), before + 1);
  data->Wait = true;
  ResetManager().Reset();
  EXPECT_FALSE(data->Wait);
  // The local pointer still keeps the object alive here, so it is the unload that unregisters it,
  // not its destruction.
  store.unload("ServerData");
  EXPECT_EQ(ResetManager::table().size(), before);
}

// The group is not simply the voting number minus one: Voting4 gives 3, but Voting3 has no group
// at all, so callers must handle an empty result.
TEST(ServerData, VoteGroupByStatus) {
  EXPECT_EQ(votingGroupFor(ServerStatus::Voting1), 0);
  EXPECT_EQ(votingGroupFor(ServerStatus::Voting2), 1);
  EXPECT_EQ(votingGroupFor(ServerStatus::Voting4), 3);
  for (auto none : {ServerStatus::Voting3, ServerStatus::Voting5, ServerStatus::Ok, ServerStatus::InProgress}) {
    EXPECT_FALSE(votingGroupFor(none).has_value());
  }
}

TEST(ClueType, PathsHaveNoLeadingZeros) {
  EXPECT_EQ(ClueType::AssetPath(12), "Clues/12");
  EXPECT_EQ(ClueType::AssetPath(3), "Clues/3");
}

}  // namespace
}  // namespace zv
