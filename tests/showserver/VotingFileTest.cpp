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
  for (int group : {0, 1, 3}) {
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
      {"Question": "q", "Element": [{"VotableDBField": "x", "VotableName": "X"}, {"VotableDBField": "x", "VotableName": "Y"}]},
      {"Question": "q", "Element": []}]})",
                                  "t");
  EXPECT_EQ(*voting.groupKeys(0), std::vector<std::string>{"x"});
  EXPECT_TRUE(voting.groupKeys(1)->empty());
  EXPECT_EQ(voting.groupKeys(2), nullptr);
  EXPECT_TRUE(voting.hasKey("x"));
  EXPECT_FALSE(voting.hasKey("X"));
}

TEST(VotingFileParse, FaultsNameTheirPlace) {
  struct Case {
    const char* json;
    const char* mentions;
  };
  const Case cases[] = {
      {"not json", "not valid JSON"},
      {"[]", "not a JSON object"},
      {"{}", "\"VotingGroup\""},
      {R"({"VotingGroup": {}})", "VotingGroup has the wrong type"},
      {R"({"VotingGroup": [{"Element": []}]})", "VotingGroup[0]: missing \"Question\""},
      {R"({"VotingGroup": [{"Question": "q", "Element": [{"VotableName": "n"}]}]})", "Element[0]: missing \"VotableDBField\""},
      {R"({"VotingGroup": [{"Question": "q", "Element": [{"VotableDBField": "a b", "VotableName": "n"}]}]})", "URL-safe"},
      {R"({"VotingGroup": [{"Question": "q", "Element": [{"VotableDBField": "a&b", "VotableName": "n"}]}]})", "URL-safe"},
      {R"({"VotingGroup": [{"Question": "q", "Element": [{"VotableDBField": "", "VotableName": "n"}]}]})", "URL-safe"},
  };
  for (const auto& [json, mentions] : cases) {
    try {
      VotingFile::parse(json, "f.json");
      ADD_FAILURE() << "accepted " << json;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(mentions), std::string::npos) << error.what();
      EXPECT_EQ(std::string(error.what()).rfind("f.json", 0), 0u) << error.what();
    }
  }
  EXPECT_THROW(VotingFile::load("/nonexistent/voting.json"), std::runtime_error);
}

}  // namespace
}  // namespace zv::showserver
