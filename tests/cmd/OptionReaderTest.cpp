/*
 * Feeds command lines to OptionReader through a small loop written as a program would write it,
 * then checks the values read and the exact wording of the errors. next() gives a flag, and the
 * branch for that flag asks for the kind of value it takes, so a value call belongs to the flag
 * given last.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cmd/options/OptionReader.h"

namespace zv {
namespace {

// The starting values show when a flag was absent. Three flags write to scale, so a test gives one
// of them at a time.
struct Read {
  std::string server;
  bool play = false;
  double scale = 1;
  int fps = 60;
  std::optional<std::string> size;
  bool window = false;
};

// The reader as a program uses it.
Read read(std::vector<std::string> args) {
  Read result;
  OptionReader in(std::move(args));
  // A flag that takes no value, such as --play, makes no value call. A value attached to it, as in
  // --play=yes, is therefore noticed when next() is called again.
  while (auto flag = in.next()) {
    // The limits differ by branch: number(0) accepts 0, number(0, false) does not, and numberIn
    // and whole accept both of their ends.
    if (*flag == "--server") result.server = in.value();
    else if (*flag == "--play") result.play = true;
    else if (*flag == "--time-scale") result.scale = in.number(0);
    else if (*flag == "--frame-time") result.scale = in.number(0, false);
    else if (*flag == "--rate") result.scale = in.numberIn(0.1, 1000);
    else if (*flag == "--fps") result.fps = in.whole<int>(1, 240);
    else if (*flag == "--window") result.window = true, result.size = in.optionalValue();
    else in.unknown();
  }
  return result;
}

TEST(OptionReader, ValuesComeAfterTheFlagOrAfterAnEqualsSign) {
  // The address holds an equals sign of its own, so the attached form has to be split at the first
  // one and no further.
  for (const auto& args : {std::vector<std::string>{"--server", "http://a=b", "--play", "--fps", "30", "--time-scale", "0"},
                           std::vector<std::string>{"--server=http://a=b", "--play", "--fps=30", "--time-scale=0"}}) {
    const Read r = read(args);
    EXPECT_EQ(r.server, "http://a=b");
    EXPECT_TRUE(r.play);
    EXPECT_EQ(r.fps, 30);
    EXPECT_EQ(r.scale, 0);
  }
  // An empty value after the equals sign is still a value, whereas a bare --server is an error.
  EXPECT_EQ(read({"--server="}).server, "");
}

// A flag whose value may be left out takes the next word only when it is no flag.
TEST(OptionReader, AnOptionalValueIsTheNextWordUnlessItIsAFlag) {
  EXPECT_EQ(read({"--window", "800x600", "--play"}).size, "800x600");
  EXPECT_EQ(read({"--window=800x600"}).size, "800x600");
  // --play must not be swallowed as the size; both flags still count.
  const Read bare = read({"--window", "--play"});
  EXPECT_TRUE(bare.window);
  EXPECT_FALSE(bare.size);
  EXPECT_TRUE(bare.play);
  EXPECT_FALSE(read({"--window"}).size);
}

// One wording for every program.
TEST(OptionReader, ABadCommandLineSaysWhy) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The whole text has to be a number, so " 4" and "4x" fail although a lenient parser would read
  // 4 from each. "inf" and "nan" are refused too; nan needs care, since it compares false with any
  // limit and a plain "less than 0" check would let it pass.
  for (const auto& c : {Case{{"--loud"}, "unknown argument \"--loud\""},
                        Case{{"-x"}, "unknown argument \"-x\""},
                        Case{{"--server"}, "--server needs a value"},
                        Case{{"--play=yes"}, "--play takes no value, not \"yes\""},
                        Case{{"--fps", "0"}, "--fps needs a whole number from 1 to 240, not \"0\""},
                        Case{{"--fps", " 4"}, "--fps needs a whole number from 1 to 240, not \" 4\""},
                        Case{{"--fps", "4x"}, "--fps needs a whole number from 1 to 240, not \"4x\""},
                        Case{{"--fps="}, "--fps needs a whole number from 1 to 240, not \"\""},
                        Case{{"--time-scale", "-1"}, "--time-scale needs a number of at least 0, not \"-1\""},
                        Case{{"--time-scale", "inf"}, "--time-scale needs a number of at least 0, not \"inf\""},
                        Case{{"--time-scale", "nan"}, "--time-scale needs a number of at least 0, not \"nan\""},
                        Case{{"--frame-time", "0"}, "--frame-time needs a number above 0, not \"0\""},
                        Case{{"--rate", "0.05"}, "--rate needs a number from 0.1 to 1000, not \"0.05\""}}) {
    SCOPED_TRACE(c.args.front());
    // The call is wrapped in a lambda so that the matcher makes it, catches the UsageError and
    // compares its whole message.
    EXPECT_THAT([&] { read(c.args); }, ::testing::ThrowsMessage<UsageError>(::testing::StrEq(c.message)));
  }
}

}  // namespace
}  // namespace zv
