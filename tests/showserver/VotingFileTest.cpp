/*
 * Checks the voting file the show ships with and the rules VotingFile applies when reading one.
 * The shipped file is read twice, once through VotingFile for its groups and keys and once as raw
 * JSON for the questions, names and pictures. The parsing tests use small inline documents
 * instead, so they do not depend on the shipped content.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "showserver/VotingFile.h"

namespace zv::showserver {
namespace {

const std::filesystem::path kAssets = ZEVARINTE_ASSET_DIR;

TEST(AuthoredVotingFile, HasTheShapeTheShowNeeds) {
  VotingFile voting = VotingFile::load(kAssets / "voting.json");
  ASSERT_EQ(voting.groupCount(), 4u);
  // Group 2 is left out on purpose of the two-option rule, here and in the loop at the end; the
  // checks on questions, names and pictures cover it too.
  for (int group : {0, 1, 3}) {
    // groupKeys returns a pointer that is null for a group that does not exist; the fatal count
    // check above makes sure these indexes do.
    ASSERT_EQ(voting.groupKeys(group)->size(), 2u) << group;
  }
  std::ifstream in(kAssets / "voting.json");
  auto document = nlohmann::json::parse(in);
  for (const auto& group : document["VotingGroup"]) {
    EXPECT_FALSE(group["Question"].get<std::string>().empty());
    for (const auto& option : group["Element"]) {
      EXPECT_FALSE(option["VotableName"].get<std::string>().empty());
      auto picture = kAssets / option["VotableSprite"].get<std::string>();
      EXPECT_TRUE(std::filesystem::is_regular_file(picture)) << picture;
    }
  }
  // Option 0 stands for the Duca, option 1 for Rigoletto, in every group a status opens.
  for (int group : {0, 1, 3}) {
    const auto& options = document["VotingGroup"][group]["Element"];
    EXPECT_NE(options[0]["VotableDBField"].get<std::string>().find("duca"), std::string::npos);
    EXPECT_NE(options[1]["VotableDBField"].get<std::string>().find("rigoletto"), std::string::npos);
  }
}

TEST(VotingFileParse, KeysPerGroupOnceEach) {
  auto voting = VotingFile::parse(R"({"VotingGroup": [
      {"Question": "q", "Element": [{"VotableDBField": "x", "VotableName": "X"}, {"VotableDBField": "y", "VotableName": "Y"}]},
      {"Question": "q", "Element": [{"VotableDBField": "x", "VotableName": "X"}, {"VotableDBField": "z", "VotableName": "Z"}]}]})",
                                  "t");
  // "x" stands in both groups: a key may recur across groups, but not within one, as the last test
  // shows.
  EXPECT_EQ(*voting.groupKeys(0), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(*voting.groupKeys(1), (std::vector<std::string>{"x", "z"}));
  // Index 2 is one past the last group.
  EXPECT_EQ(voting.groupKeys(2), nullptr);
  EXPECT_TRUE(voting.hasKey("x"));
  // Keys come from VotableDBField and are matched by case; "X" is only a display name.
  EXPECT_FALSE(voting.hasKey("X"));
}

// The broken files themselves are the shared reader's table (tests/shared/VotingFileTest.cpp): the
// server refuses what that reader refuses.
TEST(VotingFileParse, RefusesWhatTheSharedReaderRefuses) {
  // Valid JSON, but an object where the list of groups belongs.
  EXPECT_THROW(VotingFile::parse(R"({"VotingGroup": {}})", "f.json"), std::runtime_error);
  // Two options on one counter: every vote would be a tie.
  EXPECT_THROW(VotingFile::parse(R"({"VotingGroup": [{"Question": "q", "Element": [{"VotableDBField": "x", "VotableName": "X"},
      {"VotableDBField": "x", "VotableName": "Y"}]}]})", "f.json"), std::runtime_error);
  EXPECT_THROW(VotingFile::load("/nonexistent/voting.json"), std::runtime_error);
}

}  // namespace
}  // namespace zv::showserver
