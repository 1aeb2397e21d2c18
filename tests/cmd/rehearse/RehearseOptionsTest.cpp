#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "rehearse/RehearseOptions.h"

namespace zv::rehearse {
namespace {

TEST(RehearseOptions, ValuesAtTheirBoundsAreTaken) {
  const auto options = RehearseOptions::parse({"--phones", "500", "--time-scale", "0.1", "--seed", "1000000000", "--fps",
                                               "1", "--window", "--report", "r.json", "--keep", "kept", "--house",
                                               "--flaky-network"});
  EXPECT_EQ(options.phones, 500);
  EXPECT_DOUBLE_EQ(options.timeScale, 0.1);
  EXPECT_EQ(options.seed, 1000000000u);
  EXPECT_EQ(options.phoneFps, 1);
  EXPECT_TRUE(options.window);
  EXPECT_EQ(options.report, "r.json");
  EXPECT_EQ(options.keep, "kept");
  EXPECT_TRUE(options.house);
  EXPECT_TRUE(options.flakyNetwork);
  EXPECT_FALSE(options.help);
}

TEST(RehearseOptions, NoArgumentsMeanTheDefaults) {
  const auto options = RehearseOptions::parse({});
  EXPECT_EQ(options.phones, RehearseOptions::kDefaultPhones);
  EXPECT_DOUBLE_EQ(options.timeScale, RehearseOptions::kDefaultTimeScale);
  EXPECT_EQ(options.phoneFps, RehearseOptions::kDefaultPhoneFps);
  EXPECT_FALSE(options.report);
  EXPECT_FALSE(options.keep);
  EXPECT_FALSE(options.house);
}

TEST(RehearseOptions, BadArgumentsAreRefusedSayingWhy) {
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  for (const Case& c : {
           Case{{"--phones", "501"}, "--phones needs a whole number from 0 to 500, not \"501\""},
           Case{{"--phones", "-1"}, "--phones needs a whole number from 0 to 500, not \"-1\""},
           Case{{"--phones", "4x"}, "--phones needs a whole number from 0 to 500, not \"4x\""},
           Case{{"--phones", " 4"}, "--phones needs a whole number from 0 to 500, not \" 4\""},
           Case{{"--phones", ""}, "--phones needs a whole number from 0 to 500, not \"\""},
           Case{{"--fps", "0"}, "--fps needs a whole number from 1 to 240, not \"0\""},
           Case{{"--seed", "-1"}, "--seed needs a whole number from 0 to 1000000000, not \"-1\""},
           Case{{"--time-scale", "0.05"}, "--time-scale needs a number from 0.1 to 1000, not \"0.05\""},
           Case{{"--time-scale", "nan"}, "--time-scale needs a number from 0.1 to 1000, not \"nan\""},
           Case{{"--time-scale", "inf"}, "--time-scale needs a number from 0.1 to 1000, not \"inf\""},
           Case{{"--report"}, "--report needs a value"},
           Case{{"--phones", "2", "--loud"}, "unknown argument \"--loud\""},
       }) {
    SCOPED_TRACE(c.args.back());
    try {
      RehearseOptions::parse(c.args);
      ADD_FAILURE() << "taken";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), c.said);
    }
  }
}

}  // namespace
}  // namespace zv::rehearse
