// The web folder's file cache on its own: what it keeps and when it reads a file again.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "showserver/ChildProcess.h"
#include "showserver/FileCache.h"

namespace zv::showserver {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// Rewrites a file with other bytes of the same size and gives it back its old time: only a
// lookup that reads the disk sees the change, so it tells a cached file from a read one.
void swapBytesBehindTheCache(const fs::path& path, char fill) {
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  writeFile(path, std::string(static_cast<std::size_t>(before.st_size), fill));
  timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::string contentOf(FileCache& cache, const std::string& name) {
  auto lookup = cache.get(name);
  EXPECT_EQ(lookup.outcome, FileCache::Outcome::Found) << name;
  return lookup.file.content ? *lookup.file.content : std::string();
}

struct FileCacheTest : ::testing::Test {
  testing::TempFolder folder;
  fs::path root{folder.path()};
};

TEST_F(FileCacheTest, AFileIsKeptWhileItsSizeAndTimeStay_AndReadAgainWhenTheyChange) {
  FileCache cache(root, 1000);
  writeFile(root / "app.js", std::string(60, 'a'));
  EXPECT_EQ(contentOf(cache, "app.js"), std::string(60, 'a'));
  swapBytesBehindTheCache(root / "app.js", 'b');
  EXPECT_EQ(contentOf(cache, "app.js"), std::string(60, 'a'));  // from memory
  writeFile(root / "app.js", std::string(61, 'c'));
  EXPECT_EQ(contentOf(cache, "app.js"), std::string(61, 'c'));
}

TEST_F(FileCacheTest, BeyondItsCapacityAFileIsReadEachTime_AndRemovedFilesGiveTheirRoomBack) {
  FileCache cache(root, 100);
  writeFile(root / "big.wasm", std::string(150, 'w'));
  EXPECT_EQ(contentOf(cache, "big.wasm"), std::string(150, 'w'));
  swapBytesBehindTheCache(root / "big.wasm", 'x');
  EXPECT_EQ(contentOf(cache, "big.wasm"), std::string(150, 'x'));  // never kept: read again

  // A build with hashed names: the old module goes, a new one comes; the new one is kept.
  writeFile(root / "app.0000aaaa.js", std::string(60, 'o'));
  EXPECT_EQ(contentOf(cache, "app.0000aaaa.js"), std::string(60, 'o'));
  fs::remove(root / "app.0000aaaa.js");
  writeFile(root / "app.1111bbbb.js", std::string(60, 'n'));
  EXPECT_EQ(contentOf(cache, "app.1111bbbb.js"), std::string(60, 'n'));
  swapBytesBehindTheCache(root / "app.1111bbbb.js", 'm');
  EXPECT_EQ(contentOf(cache, "app.1111bbbb.js"), std::string(60, 'n'));
  EXPECT_EQ(cache.get("app.0000aaaa.js").outcome, FileCache::Outcome::Missing);
}

TEST_F(FileCacheTest, OnlyRegularFilesWhoseRealPathIsInsideAreFound) {
  fs::create_directories(root / "web" / "sub");
  writeFile(root / "outside.txt", "secret");
  writeFile(root / "web" / "sub" / "in.txt", "inside");
  fs::create_symlink(root / "outside.txt", root / "web" / "out.txt");
  fs::create_symlink("sub/in.txt", root / "web" / "alias.txt");
  fs::create_symlink(root / "web" / "sub", root / "web" / "linked");
  FileCache cache(root / "web", 1000);
  EXPECT_EQ(cache.get("out.txt").outcome, FileCache::Outcome::Missing);
  EXPECT_EQ(cache.get("sub").outcome, FileCache::Outcome::Missing);
  EXPECT_EQ(cache.get("nothing.txt").outcome, FileCache::Outcome::Missing);
  EXPECT_EQ(contentOf(cache, "alias.txt"), "inside");
  EXPECT_EQ(contentOf(cache, "linked/in.txt"), "inside");
  EXPECT_THROW(FileCache(root / "outside.txt", 1000), std::runtime_error);
  EXPECT_THROW(FileCache(root / "none", 1000), std::runtime_error);
}

}  // namespace
}  // namespace zv::showserver
