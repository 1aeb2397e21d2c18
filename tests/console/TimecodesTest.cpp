/*
 * Checks the cue sheet, a list of timed entries in which each entry opens a cue that the next one
 * closes, so the last entry marks just the end and its time is the sheet's duration. Sheets are
 * built in memory, parsed from JSON text or loaded by path, then checked for their times, cue
 * lookup and refusals. Parsing reports a bad sheet by throwing, while the asset store logs an
 * error and gives back an empty pointer. The clock text is checked last.
 */
#include <gtest/gtest.h>

#include "console/ClockText.h"
#include "console/Timecodes.h"
#include "engine/AssetStore.h"
#include "engine/Log.h"

namespace zv {
namespace {

// Each start goes whole into the Second field, so 900 stands for 0:15:00. The parser's checks are
// bypassed, which lets a test build sheets that are out of order.
std::shared_ptr<Timecodes> sheetOf(std::vector<int> starts) {
  auto sheet = std::make_shared<Timecodes>();
  const char* statuses[] = {"IN_PROGRESS", "VOTING1", "OK", "INVESTIGATION1"};
  // The statuses repeat after four entries, so a list of starts may have any length.
  for (std::size_t i = 0; i < starts.size(); ++i) sheet->Timecode.push_back({"c", statuses[i % 4], 0, 0, starts[i]});
  return sheet;
}

TEST(Timecodes, ToSecondsAddsFieldsWithoutValidatingThem) {
  // 3600 + 75 * 60 + 90 = 8190: minutes and seconds above 59 carry over instead of being refused.
  EXPECT_EQ(Timecodes::ToSeconds({"", "OK", 1, 75, 90}), 8190);
  EXPECT_EQ(Timecodes::ToSeconds({"", "OK", 0, 10, 0}), 600);
  EXPECT_EQ(sheetOf({0, 900, 3600})->Duration(), 3600);
}

TEST(Timecodes, CueAtUsesStrictBoundsAndTheLastMatch) {
  auto sheet = sheetOf({0, 300, 600, 900});
  struct Case {
    float position;
    std::optional<std::size_t> cue;
  };
  // A position exactly on a start belongs to no cue: 300 is neither below the end of cue 0 nor
  // above the start of cue 1. Cue 0 is a real result, so "no cue" has to be an empty optional, not
  // a zero.
  for (auto [position, cue] : {Case{0.0f, std::nullopt}, Case{0.5f, 0}, Case{299.9f, 0}, Case{300.0f, std::nullopt},
                               Case{600.0f, std::nullopt}, Case{600.01f, 2}, Case{900.0f, std::nullopt},
                               Case{2000.0f, std::nullopt}}) {
    EXPECT_EQ(sheet->cueAt(position), cue) << "at " << position;
  }
  // Out of order: cue 2 (400..100) matches nothing, and where two cues overlap the later wins.
  auto tangled = sheetOf({0, 500, 400, 100, 800});
  EXPECT_EQ(tangled->cueAt(50.0f), 0u);   // cue 0 (0..500) only
  EXPECT_EQ(tangled->cueAt(450.0f), 3u);  // cues 0 and 3 (100..800): the later
  EXPECT_EQ(tangled->cueAt(600.0f), 3u);
}

// The position can be passed as a callable, which is called afresh for each comparison, so a
// changing position may differ between the two bounds of one cue.
TEST(Timecodes, CueAtReadsThePositionForEachTest) {
  auto sheet = sheetOf({0, 10, 20});
  int reads = 0;
  sheet->cueAt([&] {
    ++reads;
    return 15.0f;
  });
  EXPECT_EQ(reads, 4);  // two cues, the start passed in both: two reads each
}

TEST(Timecodes, ParseReadsTheRecordFieldNames) {
  auto sheet = Timecodes::parse(R"({"Timecode":[
      {"MarkerName":"Apertura","ServerStatus":"IN_PROGRESS","Hour":0,"Minute":0,"Second":0},
      {"MarkerName":"Fine","ServerStatus":"OK","Hour":1,"Minute":2,"Second":3}]})");
  ASSERT_EQ(sheet->Timecode.size(), 2u);
  EXPECT_EQ(sheet->Timecode[0].MarkerName, "Apertura");
  EXPECT_EQ(sheet->Timecode[0].ServerStatus, "IN_PROGRESS");
  // 1 * 3600 + 2 * 60 + 3 = 3723.
  EXPECT_EQ(sheet->Duration(), 3723);
}

TEST(Timecodes, ParseRefusesSheetsTheConsoleCannotUse) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Range is checked on each field and again on the sum: 2000000 hours fits a 32-bit int, but the
  // 7200000000 seconds it makes do not.
  for (auto [text, message] : {
           Case{R"({"Timecode":[]})", "has no entries"},
           Case{R"({"Timecode":[{"MarkerName":"","ServerStatus":"OK","Hour":0,"Minute":0,"Second":0}]})",
                "must lie after 0:00:00"},
           Case{R"({"Timecode":[{"MarkerName":"a","ServerStatus":"OK","Hour":0,"Minute":0,"Second":5},
                                {"MarkerName":"b","ServerStatus":"OK","Hour":0,"Minute":0,"Second":0}]})",
                "must lie after 0:00:00"},
           Case{R"({"Cues":[]})", "no \"Timecode\" list"},
           Case{R"([1,2])", "no \"Timecode\" list"},
           Case{R"({"Timecode":[)", "not valid JSON"},
           Case{R"({"Timecode":[{"MarkerName":"Uno","ServerStatus":"OK","Hour":0,"Minute":"5","Second":0}]})",
                "entry 1 (\"Uno\"): Minute is not a whole number"},
           Case{R"({"Timecode":[{"MarkerName":"","ServerStatus":"OK","Hour":9999999999,"Minute":0,"Second":0}]})",
                "Hour is out of range"},
           Case{R"({"Timecode":[{"MarkerName":"","ServerStatus":"OK","Hour":0,"Minute":0,"Second":18446744073709551615}]})",
                "Second is out of range"},
           Case{R"({"Timecode":[{"MarkerName":"","ServerStatus":"OK","Hour":2000000,"Minute":0,"Second":0}]})",
                "the time is out of range"},
           Case{R"({"Timecode":[{"MarkerName":"","ServerStatus":7,"Hour":0,"Minute":0,"Second":4}]})",
                "ServerStatus is not a string"},
           // A misspelt or missing field would read as 0 or "" and move the cue without a word.
           Case{R"({"Timecode":[{"MarkerName":"Voto","ServerStatus":"VOTING1","Hour":0,"Minute":18,"Secnd":30}]})",
                "entry 1 (\"Voto\"): unknown field \"Secnd\""},
           Case{R"({"Timecode":[{"MarkerName":"Voto","ServerStatus":"VOTING1","Hour":0,"Minute":18}]})",
                "entry 1 (\"Voto\"): Second is missing"},
           Case{R"({"Timecode":[{"MarkerName":"Voto","Hour":0,"Minute":18,"Second":0}]})",
                "entry 1 (\"Voto\"): ServerStatus is missing"},
           // Beyond any double: the JSON reader's own overflow, still named after the sheet.
           Case{R"({"Timecode":[{"MarkerName":"Voto","ServerStatus":"OK","Hour":0,"Minute":1e400,"Second":0}]})",
                "sheet.json is not valid JSON"},
           // A key given twice: the last would win, silently.
           Case{R"({"Timecode":[{"MarkerName":"Voto","ServerStatus":"OK","Hour":0,"Minute":5,"Minute":9,"Second":0}]})",
                "sheet.json: Timecode[0].Minute is given twice"},
           Case{R"({"Timecode":[{"MarkerName":"Fine","ServerStatus":"OK","Hour":0,"Minute":5,"Second":0}],
                    "Timecode":[{"MarkerName":"Fine","ServerStatus":"OK","Hour":0,"Minute":9,"Second":0}]})",
                "sheet.json: Timecode is given twice"},
       }) {
    try {
      Timecodes::parse(text, "sheet.json");
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted " << text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
      // Every refusal must also carry the source name given to parse, so the message tells which
      // sheet to mend.
      EXPECT_NE(std::string(e.what()).find("sheet.json"), std::string::npos) << e.what();
    }
  }
}

TEST(Timecodes, MissingFileIsAClearError) {
  EXPECT_THROW(Timecodes::fromFile("/nonexistent/cues.json"), std::runtime_error);
}

TEST(Timecodes, TheStoreLoadsTheAuthoredSheetAndNamesAMissingOne) {
  AssetStore store;
  auto sheet = store.load<Timecodes>("show/cues");
  ASSERT_TRUE(sheet);
  EXPECT_GT(sheet->Duration(), 0);
  // Capture starts after the good load, so the error found below comes from the missing sheet.
  ScopedLogCapture capture;
  EXPECT_FALSE(store.load<Timecodes>("show/no-such-cues"));
  EXPECT_TRUE(capture->contains(LogLevel::Error, "show/no-such-cues"));
}

TEST(ClockText, HoursMinutesSeconds) {
  EXPECT_EQ(formatClock(0), "0:00:00");
  // Fractions are cut, not rounded: 3725.9 still shows second 5.
  EXPECT_EQ(formatClock(3725.9), "1:02:05");
  EXPECT_EQ(formatClock(5235), "1:27:15");
  // Negative times are held at zero.
  EXPECT_EQ(formatClock(-5), "0:00:00");
}

}  // namespace
}  // namespace zv
