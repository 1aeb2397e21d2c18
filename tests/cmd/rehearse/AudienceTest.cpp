#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "rehearse/Audience.h"
#include "rehearse/WorkFolder.h"

namespace zv::rehearse {
namespace {

// Phones 0.. are the drawn ones; the light ones fill as few processes as the limit allows, as
// evenly as they can, every phone in exactly one place.
TEST(Audience, DrawnFirstThenLightPhonesInEvenProcesses) {
  struct Case {
    int phones, drawn, perProcess;
    std::vector<int> groups;  // each light process's size
  };
  for (const Case& c : {Case{20, 0, 250, {20}}, Case{1000, 0, 250, {250, 250, 250, 250}}, Case{1001, 0, 250, {201, 200, 200, 200, 200}},
                        Case{10, 2, 3, {3, 3, 2}}, Case{5, 5, 250, {}}, Case{0, 0, 250, {}}, Case{3, 9, 1, {}}}) {
    SCOPED_TRACE(std::to_string(c.phones) + " phones, " + std::to_string(c.drawn) + " drawn");
    const auto audience = Audience::plan(c.phones, c.drawn, c.perProcess);
    std::vector<int> sizes;
    int next = audience.drawn;
    for (const auto& group : audience.lightGroups) {
      EXPECT_EQ(group.first, next);
      EXPECT_LE(group.count, c.perProcess);
      sizes.push_back(group.count);
      next += group.count;
    }
    EXPECT_EQ(sizes, c.groups);
    EXPECT_EQ(next, c.phones);
    EXPECT_EQ(audience.followers(), audience.drawn + static_cast<int>(sizes.size()));
  }
}

// An earlier rehearsal's folder holds its journal: taking it would double this show's counts.
TEST(WorkFolder, AKeptFolderIsNewOrEmptyOrRefused) {
  const auto base = std::filesystem::temp_directory_path() / ("zv-keep-" + std::to_string(::getpid()));
  std::filesystem::remove_all(base);
  {
    WorkFolder fresh(base / "new" / "deeper");
    EXPECT_TRUE(std::filesystem::is_directory(fresh.path()));
  }
  EXPECT_TRUE(std::filesystem::exists(base / "new" / "deeper")) << "a kept folder stays";
  std::filesystem::create_directories(base / "empty");
  EXPECT_NO_THROW(WorkFolder(base / "empty"));
  std::filesystem::create_directories(base / "used" / "journal");
  std::ofstream(base / "used" / "journal" / "show.sqlite") << "votes";
  EXPECT_THROW(WorkFolder(base / "used"), std::invalid_argument);
  std::ofstream(base / "file") << "x";
  EXPECT_THROW(WorkFolder(base / "file"), std::invalid_argument);
  std::filesystem::path temporary;
  {
    WorkFolder scratch(std::nullopt);
    temporary = scratch.path();
    EXPECT_TRUE(std::filesystem::is_directory(temporary));
  }
  EXPECT_FALSE(std::filesystem::exists(temporary)) << "a temporary folder is removed";
  std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace zv::rehearse
