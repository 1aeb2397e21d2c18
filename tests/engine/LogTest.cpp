#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/LogText.h"

namespace zv {
namespace {

// Whatever a caller hands the log, each entry stays one line: a text from outside with a line
// break in it cannot write a line that looks like one of the program's own events.
TEST(Log, EveryEntryKeepsToOneLine) {
  ScopedLogCapture log;
  Log::warning("answer not understood: VOTES.a\nvote voto1_duca\r\x1b[2J");
  ASSERT_EQ(log->entries().size(), 1u);
  EXPECT_EQ(log->entries()[0].message, "answer not understood: VOTES.a\\nvote voto1_duca\\r\\x1b[2J");
}

TEST(LogText, EscapesControlCharactersBackslashesAndQuotes) {
  EXPECT_EQ(logText("a\\b\n\"c\"\x7f"), "a\\\\b\\n\"c\"\\x7f");
  EXPECT_EQ(logText("\"c\"", true), "\\\"c\\\"");
  EXPECT_EQ(oneLogLine("a\\b\tc"), "a\\b\\tc");  // already escaped parts are left as they are
}

}  // namespace
}  // namespace zv
