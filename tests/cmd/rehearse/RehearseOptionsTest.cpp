/*
 * Feeds argument lists, without the program name, to RehearseOptions::parse and checks either the
 * fields of the result or the exact text of the std::invalid_argument it throws. Some results are
 * worked out from several options rather than copied from one: restartsPerVote() falls back on the
 * number of phones, and drawnPhones also depends on --window and --phones. The limits quoted in
 * the refusals are the ones the bounds test sits on, so a changed limit has to be changed in both
 * places.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "rehearse/RehearseOptions.h"

namespace zv::rehearse {
namespace {

TEST(RehearseOptions, ValuesAtTheirBoundsAreTaken) {
  // The values depend on each other: 5000 drawn phones are accepted only because --phones is 5000
  // too, since more drawn phones than phones are refused.
  const auto options = RehearseOptions::parse({"--phones", "5000", "--time-scale", "0.1", "--seed", "1000000000", "--fps",
                                               "1", "--window", "--report", "r.json", "--keep", "kept", "--drawn-phones",
                                               "5000", "--phones-per-process", "1", "--house",
                                               "--flaky-network", "--restart-in-votes", "5000",
                                               "--browser-phones", "20"});
  EXPECT_EQ(options.phones, 5000);
  EXPECT_EQ(options.browserPhones, 20);
  EXPECT_EQ(options.drawnPhones, 5000);
  EXPECT_EQ(options.phonesPerProcess, 1);
  // The explicit number wins over the default share, which would be 500 for 5000 phones.
  EXPECT_EQ(options.restartsPerVote(), 5000);
  EXPECT_TRUE(options.house);
  EXPECT_TRUE(options.flakyNetwork);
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
  // Not given must stay distinguishable from given, so these test as false instead of holding some
  // default name.
  EXPECT_FALSE(options.report);
  EXPECT_FALSE(options.keep);
  EXPECT_FALSE(options.house);
  EXPECT_EQ(options.drawnPhones, 0) << "light phones unless drawn ones are asked for";
  EXPECT_EQ(options.phonesPerProcess, RehearseOptions::kDefaultPhonesPerProcess);
  EXPECT_EQ(options.restartsPerVote(), 2) << "a tenth of the 20 phones";
  // A tenth of 11 is 1.1; rounding down or to the nearest would both give 1.
  EXPECT_EQ(RehearseOptions::parse({"--phones", "11"}).restartsPerVote(), 2) << "rounded up";
  EXPECT_EQ(RehearseOptions::parse({"--phones", "0"}).restartsPerVote(), 0);
  // An explicit 0 switches restarts off. It must not be taken for "not given", which would bring
  // back the 2 of the default audience.
  EXPECT_EQ(RehearseOptions::parse({"--restart-in-votes", "0"}).restartsPerVote(), 0);
}

// The window shows phone 0, so phone 0 is drawn then, whatever --drawn-phones says; with no
// phones there is nothing to draw.
TEST(RehearseOptions, TheWindowDrawsPhoneZero) {
  struct Case {
    std::vector<std::string> args;
    int drawn;
  };
  // The window raises the drawn count to at least 1 but never above the number of phones: 0
  // becomes 1, 3 stays 3, and with --phones 0 it stays 0. Without the window the 2 asked for is
  // kept.
  for (const Case& c : {Case{{"--window"}, 1}, Case{{"--window", "--drawn-phones", "0"}, 1},
                        Case{{"--window", "--drawn-phones", "3"}, 3}, Case{{"--window", "--phones", "0"}, 0},
                        Case{{"--drawn-phones", "2"}, 2}}) {
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(RehearseOptions::parse(c.args).drawnPhones, c.drawn);
  }
}

TEST(RehearseOptions, BadArgumentsAreRefusedSayingWhy) {
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  // Number cases cover more than the range. The whole argument has to be the number: "4x" and " 4"
  // are refused, though std::stoi would read 4 from both. "nan" needs care because each ordered
  // comparison with it is false, so a check for "below the minimum or above the maximum" would let
  // it through.
  for (const Case& c : {
           Case{{"--phones", "5001"}, "--phones needs a whole number from 0 to 5000, not \"5001\""},
           Case{{"--phones", "-1"}, "--phones needs a whole number from 0 to 5000, not \"-1\""},
           Case{{"--phones", "4x"}, "--phones needs a whole number from 0 to 5000, not \"4x\""},
           Case{{"--phones", " 4"}, "--phones needs a whole number from 0 to 5000, not \" 4\""},
           Case{{"--phones", ""}, "--phones needs a whole number from 0 to 5000, not \"\""},
           Case{{"--fps", "0"}, "--fps needs a whole number from 1 to 240, not \"0\""},
           Case{{"--seed", "-1"}, "--seed needs a whole number from 0 to 1000000000, not \"-1\""},
           Case{{"--time-scale", "0.05"}, "--time-scale needs a number from 0.1 to 1000, not \"0.05\""},
           Case{{"--time-scale", "nan"}, "--time-scale needs a number from 0.1 to 1000, not \"nan\""},
           Case{{"--time-scale", "inf"}, "--time-scale needs a number from 0.1 to 1000, not \"inf\""},
           Case{{"--phones", "3", "--drawn-phones", "4"}, "--drawn-phones 4 is more than the 3 phones of --phones"},
           Case{{"--phones-per-process", "0"}, "--phones-per-process needs a whole number from 1 to 5000, not \"0\""},
           Case{{"--browser-phones", "21"}, "--browser-phones needs a whole number from 0 to 20, not \"21\""},
           Case{{"--report"}, "--report needs a value"},
           Case{{"--restart-in-votes", "-1"}, "--restart-in-votes needs a whole number from 0 to 5000, not \"-1\""},
           Case{{"--phones", "2", "--loud"}, "unknown argument \"--loud\""},
       }) {
    // The last argument names the failing case, so no case may have an empty list.
    SCOPED_TRACE(c.args.back());
    try {
      RehearseOptions::parse(c.args);
      // Reached only when parse returns normally, which would otherwise let a bad argument pass
      // unnoticed.
      ADD_FAILURE() << "taken";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), c.said);
    }
  }
}

}  // namespace
}  // namespace zv::rehearse
