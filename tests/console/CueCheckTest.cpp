#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "console/CueCheck.h"
#include "console/Timecodes.h"
#include "engine/AssetStore.h"
#include "engine/Log.h"

namespace zv {
namespace {

std::shared_ptr<Timecodes> authored() { return Timecodes::fromFile(AssetStore::defaultRoot() / "show" / "cues.json"); }

std::vector<std::string> errors(const Timecodes& sheet) {
  std::vector<std::string> found;
  for (const auto& problem : checkCues(sheet)) {
    if (problem.severity == CueProblem::Severity::Error) found.push_back(describe(problem, sheet));
  }
  return found;
}

TEST(CueCheck, TheAuthoredShowIsClean) {
  auto sheet = authored();
  EXPECT_TRUE(checkCues(*sheet).empty()) << describe(checkCues(*sheet).front(), *sheet);
}

TEST(CueCheck, EveryBranchOfTheAuthoredShowLandsInAPlayingCueAfterItsVote) {
  auto sheet = authored();
  // The three votes, each followed by "OK", on both sides of the story.
  int votes = 0;
  for (std::size_t i = 0; i + 1 < sheet->Timecode.size(); ++i) {
    if (sheet->Timecode[i].ServerStatus.starts_with("VOTING")) {
      ++votes;
      EXPECT_EQ(sheet->Timecode[i + 1].ServerStatus, "OK") << sheet->Timecode[i].MarkerName;
    }
  }
  EXPECT_EQ(votes, 5);  // the first vote, then the second and third on each side
  // The Duca side starts half a second after its branch time, out of the stop window: the jump
  // lands at the very end of the "OK" cue that closes the show.
  for (float t : {1299.01f, 1882.0f, 2611.9f, 3006.0f, 3353.5f, 4060.3f, 4843.8f}) {
    auto cue = sheet->cueAt(t);
    ASSERT_TRUE(cue) << t;
    const auto& status = sheet->Timecode[*cue].ServerStatus;
    if (t == 3353.5f) {
      EXPECT_EQ(status, "OK");
      auto next = sheet->cueAt(t + 1.0f);
      ASSERT_TRUE(next);
      EXPECT_EQ(sheet->Timecode[*next].MarkerName, "Duca: la festa");
    } else {
      EXPECT_EQ(status, "IN_PROGRESS") << t;
    }
  }
  EXPECT_GE(sheet->Duration(), 5231);
}

// Each broken sheet is the authored one with one fault put in.
TEST(CueCheck, CatchesWhatTheConsoleNeverChecks) {
  struct Case {
    const char* fault;
    std::function<void(Timecodes&)> breakIt;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"vote followed by a non-OK cue", [](Timecodes& s) { s.Timecode[3].ServerStatus = "IN_PROGRESS"; },
       "entry 3 \"Primo voto\" (0:18:00, VOTING1): the vote is followed by \"IN_PROGRESS\""},
      {"entries out of order", [](Timecodes& s) { s.Timecode[5].Minute = 10; },
       "entry 6 \"Secondo voto (Rigoletto)\" (0:10:00, VOTING2): starts before the entry ahead of it"},
      {"unknown status", [](Timecodes& s) { s.Timecode[1].ServerStatus = "Investigation1"; },
       "entry 2 \"Prima indagine\" (0:05:00, Investigation1): \"Investigation1\" is not a show status"},
      {"branch time on a boundary", [](Timecodes& s) { s.Timecode[12].Second = 6; },  // Finale at 0:50:06
       "branch Tolvane at 3006.00 s (0:50:06) falls into no cue"},
      {"an \"OK\" cue too short for the once-a-second tick", [](Timecodes& s) { s.Timecode[3].Second = 38; },  // its result at 0:21:38, a second long
       "entry 3 \"Primo voto\" (0:18:00, VOTING1): the \"OK\" cue after the vote lasts 1 s"},
      {"a cue starting at the stop window's end", [](Timecodes& s) { s.Timecode[14].Second = 53; },
       "entry 15 \"Duca: la festa\" (0:55:53, IN_PROGRESS): starts inside the stop window (0:55:52 to 0:55:53"},
      {"a cue starting at the stop window's start", [](Timecodes& s) { s.Timecode[13].Second = 52; },
       "entry 14 \"Fine dello spettacolo\" (0:55:52, OK): starts inside the stop window"},
      {"vote running into the end mark",
       [](Timecodes& s) { s.Timecode[s.Timecode.size() - 2].ServerStatus = "VOTING4"; },
       "the vote runs into the end of the timeline"},
  };
  for (const auto& c : cases) {
    auto sheet = authored();
    c.breakIt(*sheet);
    auto found = errors(*sheet);
    ASSERT_FALSE(found.empty()) << c.fault;
    EXPECT_NE(found.front().find(c.expected), std::string::npos) << c.fault << ": " << found.front();
  }
}

TEST(CueCheck, AShortTimelineIsAWarningOnly) {
  auto sheet = Timecodes::parse(R"({"Timecode":[
      {"MarkerName":"a","ServerStatus":"IN_PROGRESS","Hour":0,"Minute":0,"Second":0},
      {"MarkerName":"b","ServerStatus":"OK","Hour":0,"Minute":10,"Second":0}]})");
  auto problems = checkCues(*sheet);
  ASSERT_FALSE(problems.empty());
  bool warned = false;
  for (const auto& p : problems) {
    warned |= p.severity == CueProblem::Severity::Warning && p.message.find("5231.00 s") != std::string::npos;
  }
  EXPECT_TRUE(warned);
}

// What the console does with it: the vote ends with its last part, so this is no error, but a
// tick exactly on the boundary would end it there.
TEST(CueCheck, AVoteSplitIntoTwoCuesIsAWarning) {
  auto sheet = authored();
  sheet->Timecode.insert(sheet->Timecode.begin() + 3, {"Primo voto, seconda parte", "VOTING1", 0, 19, 30});
  EXPECT_TRUE(errors(*sheet).empty()) << errors(*sheet).front();
  const auto problems = checkCues(*sheet);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].severity, CueProblem::Severity::Warning);
  EXPECT_NE(describe(problems[0], *sheet).find("entry 3 \"Primo voto\" (0:18:00, VOTING1): the vote goes on in the next cue"),
            std::string::npos);
}

TEST(CueCheck, TheEndMarkStatusIsNotChecked) {
  auto sheet = authored();
  sheet->Timecode.back().ServerStatus = "whatever";
  EXPECT_TRUE(errors(*sheet).empty());
}

// Starts at the two ends of the 32-bit range: their difference is taken wide, not wrapped (a
// wrapped one read as a 1 s result cue, and is undefined behaviour).
TEST(CueCheck, CueLengthsFarApartDoNotOverflow) {
  auto sheet = Timecodes::parse(R"({"Timecode":[
      {"MarkerName":"Voto","ServerStatus":"VOTING1","Hour":0,"Minute":0,"Second":0},
      {"MarkerName":"Esito","ServerStatus":"OK","Hour":0,"Minute":0,"Second":2147483647},
      {"MarkerName":"Altro","ServerStatus":"IN_PROGRESS","Hour":0,"Minute":0,"Second":-2147483648},
      {"MarkerName":"Fine","ServerStatus":"OK","Hour":0,"Minute":0,"Second":100}]})",
                                "far.json");
  const auto found = errors(*sheet);
  EXPECT_TRUE(std::none_of(found.begin(), found.end(), [](const std::string& e) { return e.find("lasts") != std::string::npos; }))
      << testing::PrintToString(found);
}

// The console refuses to play a sheet --check-cues fails: the error names the sheet and its first
// problem, and every problem has a log line of its own.
TEST(CueCheck, AnUnsoundSheetIsRefusedWithEachProblemLogged) {
  auto sheet = Timecodes::parse(R"({"Timecode":[
      {"MarkerName":"Apertura","ServerStatus":"IN_PROGRESS","Hour":0,"Minute":0,"Second":0},
      {"MarkerName":"Voto","ServerStatus":"Voting1","Hour":0,"Minute":5,"Second":0},
      {"MarkerName":"Altro","ServerStatus":"Nope","Hour":0,"Minute":8,"Second":0},
      {"MarkerName":"Fine","ServerStatus":"OK","Hour":1,"Minute":30,"Second":0}]})",
                                "bad.json");
  ScopedLogCapture log;
  try {
    refuseUnsoundSheet(*sheet, "cue sheet bad.json");
    ADD_FAILURE() << "played";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(), testing::StartsWith("cue sheet bad.json cannot be played: error: entry 2 \"Voto\""));
    EXPECT_THAT(e.what(), testing::HasSubstr("more error(s) above"));
    EXPECT_THAT(e.what(), testing::Not(testing::HasSubstr("\n")));
  }
  EXPECT_TRUE(log->contains(LogLevel::Error, "\"Voting1\" is not a show status"));
  EXPECT_TRUE(log->contains(LogLevel::Error, "\"Nope\" is not a show status"));
  EXPECT_NO_THROW(refuseUnsoundSheet(*authored(), "cue sheet cues.json"));
}

}  // namespace
}  // namespace zv
