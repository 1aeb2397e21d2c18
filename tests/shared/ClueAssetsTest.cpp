/*
 * Loads clues through an AssetStore, first from the real assets to see that each one is complete,
 * then from temporary folders with damaged or oversized files. A refused clue comes back as
 * nullptr with a warning, while one that does not exist is simply nullptr.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/AssetStore.h"
#include "engine/Log.h"
#include "shared/AuthoredJson.h"
#include "shared/ClueType.h"

namespace zv {
namespace {

TEST(ClueAssets, EveryClueHasATitleATextAndAPicture) {
  AssetStore store;
  for (int number = 1; number <= 44; ++number) {
    SCOPED_TRACE("clue " + std::to_string(number));
    auto clue = store.load<ClueType>(ClueType::AssetPath(number));
    ASSERT_NE(clue, nullptr);
    EXPECT_FALSE(clue->Name.empty());
    EXPECT_FALSE(clue->Description.empty());
    EXPECT_TRUE(store.resolve(clue->Image).has_value()) << clue->Image;
  }
  EXPECT_EQ(store.load<ClueType>(ClueType::AssetPath(45)), nullptr);  // no asset: no error, nothing shown
  // The number is not padded in asset names, so "07" does not find clue 7.
  EXPECT_EQ(store.load<ClueType>("Clues/07"), nullptr);
}

TEST(ClueAssets, AnUnreadableClueFileIsAWarningNotACrash) {
  // The process id keeps test runs at the same time out of each other's folder.
  auto root = std::filesystem::temp_directory_path() / ("zv-clues-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "Clues");
  // The unnamed stream closes at the end of the statement, so the cut-off JSON is on disk before
  // load reads it.
  std::ofstream(root / "Clues" / "5.json") << "{\"Name\": ";
  AssetStore store(root);
  ScopedLogCapture capture;
  EXPECT_EQ(store.load<ClueType>("Clues/5"), nullptr);
  EXPECT_TRUE(capture->contains(LogLevel::Warning, "5.json"));
  std::filesystem::remove_all(root);
}

// A clue the app could not lay out in time, or whose text a repeated key would replace unseen, is
// refused at load with the file and the place named; the screens then show nothing for it.
TEST(ClueAssets, OversizedTextsAndRepeatedKeysAreRefusedAtLoad) {
  auto root = std::filesystem::temp_directory_path() / ("zv-clues-big-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "Clues");
  // Exactly at the limit; one more "a" in case 2 makes the 4097 bytes its message names.
  const std::string text(AuthoredJson::kMaxTextBytes, 'a');
  struct Case {
    int number;
    std::string json;
    std::string logged;
  };
  // Case 3 fails on file size before its text is judged: 10 << 20 is 10485760, plus 45 bytes of
  // surrounding JSON gives 10485805.
  const Case cases[] = {
      {1, R"({"Name": "n", "Description": ")" + text + R"(", "Image": ""})", ""},  // at the limit: read
      {2, R"({"Name": "n", "Description": ")" + text + R"(a", "Image": ""})", "Description is a text of 4097 bytes"},
      {3, R"({"Name": "n", "Description": ")" + std::string(10 << 20, 'a') + R"(", "Image": ""})",
       "is 10485805 bytes, more than an authored file may be (262144)"},
      {4, R"({"Name": "n", "Description": "d", "Name": "m"})", "4.json: Name is given twice"},
  };
  AssetStore store(root);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    std::ofstream(root / "Clues" / (std::to_string(c.number) + ".json")) << c.json;
    ScopedLogCapture capture;
    auto clue = store.load<ClueType>(ClueType::AssetPath(c.number));
    // An empty logged marks the case that must load.
    if (c.logged.empty()) {
      ASSERT_NE(clue, nullptr);
      EXPECT_EQ(clue->Description.size(), text.size());
    } else {
      EXPECT_EQ(clue, nullptr);
      EXPECT_TRUE(capture->contains(LogLevel::Warning, (root / "Clues" / std::to_string(c.number)).string() + ".json"));
      EXPECT_TRUE(capture->contains(LogLevel::Warning, c.logged)) << capture->entries().at(0).message;
    }
  }
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace zv
