/*
 * Checks how a script of timed taps and back presses is read into actions sorted by time, and that
 * a line that cannot be read throws an error quoting it.
 */
#include <gtest/gtest.h>

#include "ScriptedInput.h"

namespace zv {
namespace {

using Kind = ScriptedInput::Action::Kind;

TEST(ScriptedInput, ReadsTapsByNameAndPointAndTheBackKeyInTimeOrder) {
  // The comment and the blank line give no action, and the times 2.5, 1, 3 and 0.5 come out as
  // 0.5, 1, 2.5 and 3. Two numbers after tap make a point, anything else a name.
  const auto actions = ScriptedInput::parse(
      "# the tester's buttons\n"
      "2.5 tap VoteWith voto1_duca\n"
      "\n"
      "1 tap 540 960\n"
      "3 back\n"
      "0.5 tap Clue 12\n");
  ASSERT_EQ(actions.size(), 4u);
  EXPECT_EQ(actions[0].kind, Kind::TapName);
  EXPECT_EQ(actions[0].name, "Clue 12");  // a name may hold a space, and a number
  EXPECT_EQ(actions[1].kind, Kind::TapPoint);
  EXPECT_FLOAT_EQ(actions[1].x, 540);
  EXPECT_FLOAT_EQ(actions[1].y, 960);
  EXPECT_EQ(actions[2].name, "VoteWith voto1_duca");
  EXPECT_DOUBLE_EQ(actions[2].time, 2.5);
  EXPECT_EQ(actions[3].kind, Kind::Back);
}

TEST(ScriptedInput, RefusesLinesItCannotReadNamingThem) {
  // In turn: a time that is no number, an unknown action, a tap without a target, a negative time,
  // and a time that parses as a number but cannot be ordered.
  for (const char* line : {"soon tap Reset", "1 press Reset", "1 tap", "-1 back", "nan back"}) {
    try {
      ScriptedInput::parse(line);
      ADD_FAILURE() << line << " was read";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(line), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace zv
