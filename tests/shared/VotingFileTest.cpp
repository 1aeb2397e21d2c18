/*
 * Checks the voting file parser twice over: on JSON text written into the tests, and on the file
 * that defaultVotingFile() names. Good text must come back as groups and options in file order.
 * Bad text must throw a std::runtime_error whose message starts with the file name and says where
 * the fault lies. The last test goes beyond the parser's own rules and checks that keys, names and
 * sprite files suit the statuses and the console.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/AssetStore.h"
#include "shared/VotingFile.h"

namespace zv {
namespace {

TEST(VotingFile, ReadsGroupsAndOptionsInOrder) {
  // The second group's options carry no VotableSprite, so this text also shows that the sprite may
  // be left out.
  auto groups = parseVotingFile(R"({"VotingGroup": [
    {"Question": "Chi salverà Gilda?", "Element": [
      {"VotableDBField": "g0_duca", "VotableName": "Il Duca", "VotableSprite": "Textures/Voting/duca.png"},
      {"VotableDBField": "g0_rigoletto", "VotableName": "Rigoletto", "VotableSprite": "Textures/Voting/rigoletto.png"}]},
    {"Question": "Seconda", "Element": [{"VotableDBField": "g0_duca", "VotableName": "Il Duca"},
      {"VotableDBField": "g1_sparafucile", "VotableName": "Sparafucile"}]}]})");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].Question, "Chi salverà Gilda?");
  ASSERT_EQ(groups[0].Element.size(), 2u);
  EXPECT_EQ(groups[0].Element[1].VotableDBField, "g0_rigoletto");
  // The JSON has no Result key, so this 0 is what the parser leaves in a new option.
  EXPECT_EQ(groups[0].Element[1].Result, 0);
  EXPECT_EQ(groups[1].Element[0].VotableDBField, "g0_duca");  // groups may share a counter
}

// The one table of broken files: the app, the console and the show server all read through this parser.
TEST(VotingFile, RejectsBrokenFilesWithAClearMessage) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each message is only a fragment of the full text. Positions count from 0, so Element[2] is the
  // third option.
  const Case cases[] = {
      {"not json", "not valid JSON"},
      {"[]", "not a JSON object"},
      {R"({"Groups": []})", "missing \"VotingGroup\""},
      {R"({"VotingGroup": {}})", "VotingGroup has the wrong type"},
      {R"({"VotingGroup": [{"Element": []}]})", "VotingGroup[0]: missing \"Question\""},
      {R"({"VotingGroup": [{"Question": "q", "Element": [{"VotableName": "x"}]}]})", "Element[0]: missing \"VotableDBField\""},
      {R"({"VotingGroup": [{"Question": "q", "Element": [{"VotableDBField": "a b", "VotableName": "x"}]}]})",
       "not a URL-safe token"},
      {R"({"VotingGroup": [{"Question": "q", "Element": [{"VotableDBField": "a&b", "VotableName": "x"}]}]})",
       "not a URL-safe token"},
      {R"({"VotingGroup": [{"Question": "q", "Element": [{"VotableDBField": "", "VotableName": "x"}]}]})",
       "not a URL-safe token"},
      // Files that would start a show whose votes decide nothing.
      {R"({"VotingGroup": []})", "holds no group"},
      {R"({"VotingGroup": [{"Question": "q", "Element": []}]})", "VotingGroup[0].Element has 0 option(s)"},
      {R"({"VotingGroup": [{"Question": "q", "Element": [{"VotableDBField": "a", "VotableName": "A"}]}]})",
       "VotingGroup[0].Element has 1 option(s): a vote needs at least two"},
      {R"({"VotingGroup": [{"Question": "q", "Element": [{"VotableDBField": "a", "VotableName": "A"},
          {"VotableDBField": "b", "VotableName": "B"}, {"VotableDBField": "a", "VotableName": "C"}]}]})",
       "VotingGroup[0].Element[2].VotableDBField \"a\" is also the counter of Element[0]"},
      // A key twice would let the last one win unseen.
      {R"({"VotingGroup": [{"Question": "q", "Question": "r", "Element": []}]})", "VotingGroup[0].Question is given twice"},
      {R"({"VotingGroup": [], "VotingGroup": []})", "test.json: VotingGroup is given twice"},
  };
  for (const auto& c : cases) {
    try {
      parseVotingFile(c.text, "test.json");
      // Reached only when the parser threw nothing. It records a failure without leaving the loop,
      // so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // With start position 0, rfind can match only at index 0, which makes this a test for a
      // prefix.
      EXPECT_EQ(std::string(e.what()).rfind("test.json", 0), 0u) << "the file comes first: " << e.what();
    }
  }
}

TEST(VotingFile, MissingFile) {
  EXPECT_THROW(loadVotingFile("/nonexistent/voting.json"), std::runtime_error);
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// The file the app, the console and the server all read by default.
TEST(AuthoredVotingFile, HasWhatTheStatusesAndTheConsoleNeed) {
  auto groups = loadVotingFile(defaultVotingFile());
  // Must be an ASSERT: the loop below indexes groups[3], which needs at least four groups.
  ASSERT_GE(groups.size(), 4u);
  // One set serves all the groups checked, so a key in both group 0 and group 3 fails here,
  // although the parser accepts a counter shared between groups.
  std::set<std::string> keys;
  // Group 2 has to exist but its content is not checked.
  for (int g : {0, 1, 3}) {
    SCOPED_TRACE("group " + std::to_string(g));
    ASSERT_GE(groups[g].Element.size(), 2u);
    EXPECT_FALSE(groups[g].Question.empty());
    for (const auto& option : groups[g].Element) {
      EXPECT_TRUE(keys.insert(option.VotableDBField).second) << "key used twice: " << option.VotableDBField;
      EXPECT_FALSE(option.VotableName.empty());
      // An empty sprite fails too, since the joined path then names the root folder and not a
      // regular file.
      EXPECT_TRUE(std::filesystem::is_regular_file(AssetStore::defaultRoot() / option.VotableSprite))
          << option.VotableSprite;
    }
  }
}

}  // namespace
}  // namespace zv
