/*
 * Loads the authored clue assets through an AssetStore, then points a second store at a temporary
 * folder to see how a damaged file is handled.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/AssetStore.h"
#include "engine/Log.h"
#include "shared/ClueType.h"

namespace zv {
namespace {

TEST(ClueAssets, EveryClueHasATitleATextAndAPicture) {
  AssetStore store;
  for (int number = 1; number <= 44; ++number) {
    SCOPED_TRACE("clue " + std::to_string(number));
    auto clue = store.load<ClueType>(ClueType::AssetPath(number));
    // Fatal, because the lines below dereference the clue.
    ASSERT_NE(clue, nullptr);
    EXPECT_FALSE(clue->Name.empty());
    EXPECT_FALSE(clue->Description.empty());
    EXPECT_TRUE(store.resolve(clue->Image).has_value()) << clue->Image;
  }
  EXPECT_EQ(store.load<ClueType>(ClueType::AssetPath(45)), nullptr);  // no asset: no error, nothing shown
  EXPECT_EQ(store.load<ClueType>("Clues/07"), nullptr);
}

TEST(ClueAssets, AnUnreadableClueFileIsAWarningNotACrash) {
  // The process id keeps test runs at the same time out of each other's folder.
  auto root = std::filesystem::temp_directory_path() / ("zv-clues-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "Clues");
  // The stream is a temporary, so the truncated JSON is flushed and closed before the load.
  std::ofstream(root / "Clues" / "5.json") << "{\"Name\": ";
  AssetStore store(root);
  ScopedLogCapture capture;
  EXPECT_EQ(store.load<ClueType>("Clues/5"), nullptr);
  EXPECT_TRUE(capture->contains(LogLevel::Warning, "5.json"));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace zv
