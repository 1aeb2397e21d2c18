/*
 * Checks an asset store against a real temporary directory: an asset is loaded once and then
 * shared, a path that leaves the root or is oddly spelled gives null, and unloading drops what
 * nobody else holds. The fixture builds the tree before each test and removes it afterwards. It
 * also zeroes the hook counters, which are static and would otherwise carry over from one test to
 * the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/AssetStore.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// A text asset read from "<path>.txt", counting its load and unload hooks.
class Note : public Asset {
 public:
  std::string text;
  static inline int enabled = 0;
  static inline int disabled = 0;

  static std::shared_ptr<Note> loadAsset(AssetStore& store, std::string_view path) {
    auto file = store.resolve(path, {".txt"});
    if (!file) return nullptr;
    auto note = std::make_shared<Note>();
    std::ifstream(*file) >> note->text;
    return note;
  }

 protected:
  void OnEnable() override { ++enabled; }
  void OnDisable() override { ++disabled; }
};

struct AssetStoreTest : ::testing::Test {
  // The process id keeps test processes that run side by side out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("zv-assets-" + std::to_string(::getpid()));
  fs::path root = dir / "root";

  void SetUp() override {
    fs::create_directories(root / "Notes");
    std::ofstream(root / "Notes" / "a.txt") << "alpha";
    std::ofstream(dir / "secret.txt") << "outside";
    fs::create_symlink(dir / "secret.txt", root / "Notes" / "link.txt");
    Note::enabled = Note::disabled = 0;
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(AssetStoreTest, LoadsOnceAndSharesByReference) {
  AssetStore store(root);
  auto first = store.load<Note>("Notes/a");
  auto second = store.load<Note>("Notes/a");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->text, "alpha");
  EXPECT_EQ(first->assetPath(), "Notes/a");
  EXPECT_EQ(Note::enabled, 1);
  EXPECT_EQ(store.load<Note>("Notes/missing"), nullptr);
}

TEST_F(AssetStoreTest, PathsNeverLeaveTheRoot) {
  AssetStore store(root);
  // The file behind "../secret" exists, so null there means refused, not missing. "Notes//a" and
  // "./Notes/a" would reach a.txt inside the root, yet only the plain spelling is accepted.
  // "Notes/link" lies inside the root but is a symlink to the file outside.
  for (const char* path : {"../secret", "Notes/../../secret", "/etc/passwd", "", "Notes//a", "./Notes/a", "Notes\\a",
                           "Notes/link"}) {
    EXPECT_EQ(store.load<Note>(path), nullptr) << path;
  }
}

TEST_F(AssetStoreTest, UnloadUnusedRunsTheUnloadHookForUnheldAssetsOnly) {
  AssetStore store(root);
  auto held = store.add("Notes/held", std::make_shared<Note>());
  // The returned pointer is dropped at once, which leaves the store as the only holder;
  // "Notes/held" is still shared with the local above.
  store.load<Note>("Notes/a");
  EXPECT_EQ(store.unloadUnused(), 1u);
  EXPECT_EQ(Note::disabled, 1);
  EXPECT_TRUE(store.isLoaded("Notes/held"));
  EXPECT_FALSE(store.isLoaded("Notes/a"));
}

TEST_F(AssetStoreTest, AddKeepsTheAssetAlreadyThere) {
  AssetStore store(root);
  auto first = store.add("Events/E", std::make_shared<Note>());
  auto second = store.add("Events/E", std::make_shared<Note>());
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace zv
