#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

}  // namespace
}  // namespace zv
