/*
 * Settings written through one object are read back through another on the same path, and the
 * cases of a damaged file and a failed write are tried as well. Reopening the file, instead of
 * asking the object that wrote it, shows what really reached the disk. The fixture owns a
 * directory per process and removes it after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <csignal>
#include <sys/resource.h>

#include "engine/Log.h"
#include "engine/Settings.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

struct SettingsTest : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("zv-settings-" + std::to_string(::getpid()));
  fs::path file = dir / "settings.json";
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(SettingsTest, ValuesSurviveARestart) {
  {
    Settings settings(file);
    settings.setInt("TUTORIAL_WATCHED", 1);
    settings.setString("name", "Città");
    settings.setFloat("volume", 0.75f);
  }
  Settings reopened(file);
  EXPECT_EQ(reopened.getInt("TUTORIAL_WATCHED"), 1);
  EXPECT_EQ(reopened.getString("name"), "Città");
  EXPECT_FLOAT_EQ(reopened.getFloat("volume"), 0.75f);
  EXPECT_FALSE(reopened.has("missing"));
  EXPECT_EQ(reopened.getInt("missing", 7), 7);
  EXPECT_EQ(reopened.getInt("name", 3), 3);  // not a number
  reopened.remove("name");
  // This second object reads the file while `reopened` is still alive, so a removal must be on
  // disk at once and cannot wait for a destructor.
  EXPECT_FALSE(Settings(file).has("name"));
}

TEST_F(SettingsTest, DamagedFileIsSetAsideNotLost) {
  std::ofstream(file) << "{not json";
  ScopedLogCapture capture;
  Settings settings(file);
  EXPECT_FALSE(settings.has("anything"));
  EXPECT_TRUE(fs::exists(dir / "settings.json.broken"));
  EXPECT_TRUE(capture->contains(LogLevel::Warning, "unreadable"));
}

// Makes every file write past `bytes` fail (as a full disk would) for the life of the object.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default SIGXFSZ ends the process. Ignored, it lets the oversized write return an error
    // instead, so this must come before the limit is lowered.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    // Only the soft limit changes, because an unprivileged process could not raise a lowered hard
    // limit again.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

TEST_F(SettingsTest, FailedWriteKeepsTheSavedFile) {
  Settings settings(file);
  settings.setString("TUTORIAL_WATCHED", "1");
  ScopedLogCapture capture;
  {
    FileSizeLimit limit(8);
    settings.setString("name", std::string(200, 'x'));
  }
  EXPECT_TRUE(capture->contains(LogLevel::Error, "Could not write settings"));
  EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
  Settings reopened(file);
  EXPECT_EQ(reopened.getString("TUTORIAL_WATCHED"), "1");
  // The capture still runs while `reopened` loads, so this also shows that the old file was parsed
  // without complaint.
  EXPECT_FALSE(capture->contains(LogLevel::Warning, "unreadable"));
}

}  // namespace
}  // namespace zv
