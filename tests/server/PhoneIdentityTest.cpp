/*
 * Checks that phone ids come out random and well formed, and that the settings file keeps one id
 * per install, with a stored value of the wrong shape replaced by a new id.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/Settings.h"
#include "server/PhoneIdentity.h"
#include "server/Protocol.h"

namespace zv {
namespace {

TEST(PhoneIdentity, AFreshIdIsRandomAndOfTheWireShape) {
  std::set<std::string> ids;
  for (int i = 0; i < 200; ++i) {
    std::string id = PhoneIdentity::Make();
    EXPECT_TRUE(protocol::IsPhoneId(id)) << id;
    ids.insert(id);
  }
  // The set drops duplicates, so 200 entries mean no id came up twice.
  EXPECT_EQ(ids.size(), 200u);
}

TEST(PhoneIdentity, KeptInTheSettingsAcrossRestartsAndMadeAgainWhenDamaged) {
  const auto file = std::filesystem::temp_directory_path() / ("phone-identity-" + std::to_string(::getpid()) + ".json");
  std::filesystem::remove(file);
  std::string first;
  {
    Settings settings(file);
    first = PhoneIdentity::Of(settings);
    EXPECT_EQ(PhoneIdentity::Of(settings), first);
  }
  {
    Settings reopened(file);
    EXPECT_EQ(PhoneIdentity::Of(reopened), first) << "the same install keeps its id";
    // Empty, too short, in capitals, and of full length but with a letter that is no hex digit:
    // each must be replaced, and the replacement stored.
    for (const char* damaged : {"", "0123", "0123456789ABCDEF0123456789ABCDEF", "zz23456789abcdef0123456789abcdef"}) {
      reopened.setString(PhoneIdentity::SettingsKey, damaged);
      std::string made = PhoneIdentity::Of(reopened);
      EXPECT_TRUE(protocol::IsPhoneId(made)) << damaged;
      EXPECT_EQ(reopened.getString(PhoneIdentity::SettingsKey), made);
    }
  }
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace zv
