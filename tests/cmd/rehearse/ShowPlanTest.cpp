/*
 * Follows the authored cue sheet from show timing to camera input. showPaths turns the sheet into
 * one timed path per combination of vote outcomes, and widestSpan gives the period an
 * investigation takes across those paths. CameraPlan::make places codes for each phone inside
 * these periods, and writeCameraScript turns one phone's codes into timed picture lines. The
 * expected times come from the real sheet, so editing its cues can require new numbers here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "rehearse/CameraScript.h"
#include "rehearse/ShowPaths.h"

namespace zv::rehearse {
namespace {

std::shared_ptr<Timecodes> authoredSheet() { return Timecodes::fromFile(ZEVARINTE_ASSET_DIR "/show/cues.json"); }

// The empty check is needed because std::all_of is true for an empty range.
bool isNumber(const std::string& code) { return !code.empty() && std::all_of(code.begin(), code.end(), ::isdigit); }

TEST(RehearsalShowPaths, EveryOutcomeOfTheVotesReachesTheStop) {
  const auto paths = showPaths(*authoredSheet());
  // Three votes with two possible winners each give 2 x 2 x 2 = 8 paths.
  ASSERT_EQ(paths.size(), 8u);
  for (const auto& path : paths) {
    EXPECT_GT(path.length, 3000) << path.ducaWins[0] << path.ducaWins[1] << path.ducaWins[2];
    EXPECT_LT(path.length, 3600);
    // Each vote once, each investigation once.
    for (const char* status : {"VOTING1", "VOTING2", "VOTING4", "INVESTIGATION1", "INVESTIGATION2"}) {
      EXPECT_EQ(std::count_if(path.spans.begin(), path.spans.end(), [&](const StatusSpan& s) { return s.status == status; }), 1)
          << status;
    }
  }
  // The Rigoletto side all the way: 21:00 of the opening, then its sections to the stop at 3352 s.
  const auto& rigoletto = paths[0];
  // The sum is 1260 + 560.99 + 698 + 740.1 = 3259.09 s; the gaps between sections are jumped over
  // and do not count.
  EXPECT_NEAR(rigoletto.length, 1260 + (1860 - 1299.01) + (2580 - 1882) + (3352 - 2611.9), 2);
  const auto first = widestSpan(paths, "INVESTIGATION1");
  EXPECT_NEAR(first.from, 300, 1);
  EXPECT_NEAR(first.to, 1080, 1);
  const auto second = widestSpan(paths, "INVESTIGATION2");
  // The periods must not overlap, or a code's time could belong to both investigations and the
  // sorting by time in the camera tests would be ambiguous.
  EXPECT_LT(first.to, second.from);
}

TEST(RehearsalCameraPlan, CodesThatCanAddAClueNeverComeCloserThanASlot) {
  const auto paths = showPaths(*authoredSheet());
  const auto plan = CameraPlan::make(20, 7, paths);
  ASSERT_EQ(plan.phones.size(), 20u);
  const auto first = widestSpan(paths, "INVESTIGATION1");
  const auto second = widestSpan(paths, "INVESTIGATION2");
  std::vector<double> adding;  // codes of a clue of the investigation whose span they fall in
  std::set<std::string> newInFirst;
  for (const auto& phone : plan.phones) {
    std::set<std::string> kinds;
    for (const auto& shown : phone) {
      const bool inFirst = shown.time >= first.from && shown.time <= first.to;
      const bool inSecond = shown.time >= second.from && shown.time <= second.to;
      ASSERT_TRUE(inFirst || inSecond) << shown.time;
      if (!isNumber(shown.code)) {
        kinds.insert("text");
        continue;
      }
      const int n = std::stoi(shown.code);
      // Sorts each code by whether it can add a clue at that moment. Clues 1 to 17 belong to the
      // first investigation and those from 18 to the second, so a 5 shown in the first period can
      // add a clue, while a 5 shown in the second counts as "other investigation".
      if (n == 0) kinds.insert("zero");
      else if ((inFirst && n <= 17) || (inSecond && n >= 18)) {
        adding.push_back(shown.time);
        if (inFirst) newInFirst.insert(shown.code);
      } else kinds.insert("other investigation");
    }
    // Each phone has to show all three kinds of code that add nothing; repeats do not matter in a
    // set.
    EXPECT_EQ(kinds, (std::set<std::string>{"text", "zero", "other investigation"}));
  }
  // The times were gathered phone by phone. Sorting them makes neighbours comparable, so the
  // spacing is checked across the whole audience and not just within one phone.
  std::sort(adding.begin(), adding.end());
  // The small allowance absorbs floating-point rounding when two codes are exactly one slot apart.
  for (std::size_t i = 1; i < adding.size(); ++i) EXPECT_GE(adding[i] - adding[i - 1], CameraPlan::kSlot - 1e-9);
  EXPECT_EQ(newInFirst.size(), 17u);  // every clue of the first investigation is shown

  // Seeded: the same seed, the same series; another seed, another.
  const auto again = CameraPlan::make(20, 7, paths);
  const auto other = CameraPlan::make(20, 8, paths);
  auto codes = [](const CameraPlan& p) {
    std::vector<std::string> all;
    for (const auto& phone : p.phones)
      for (const auto& s : phone) all.push_back(s.code + "@" + std::to_string(s.time));
    return all;
  };
  EXPECT_EQ(codes(plan), codes(again));
  EXPECT_NE(codes(plan), codes(other));
}

// The browser phones' clue comes when their pages see the first investigation, some wall seconds
// late: no other phone shows a clue that could add one before the lead-in is over.
TEST(RehearsalCameraPlan, WithBrowserPhonesTheInvestigationsFirstSecondsAreTheirs) {
  const auto paths = showPaths(*authoredSheet());
  const auto first = widestSpan(paths, "INVESTIGATION1");
  const auto second = widestSpan(paths, "INVESTIGATION2");
  for (int browserPhones : {0, 2}) {
    const auto plan = CameraPlan::make(20, 7, paths, browserPhones);
    double earliest = 1e9;
    for (const auto& phone : plan.phones) {
      for (const auto& shown : phone) {
        // A time up to the end of the first period is measured from its start, a later one from
        // the start of the second, so the lead-in is checked in both investigations.
        const double from = shown.time <= first.to ? first.from : second.from;
        earliest = std::min(earliest, shown.time - from);
      }
    }
    if (browserPhones == 0) {
      // Without browser phones some code does fall inside the lead-in, which shows that the bound
      // checked for two browser phones comes from their presence.
      EXPECT_LT(earliest, CameraPlan::kBrowserLeadIn) << "the lead-in is the browser phones' only";
      EXPECT_TRUE(plan.browserClue.empty());
      continue;
    }
    EXPECT_GE(earliest, CameraPlan::kBrowserLeadIn);
    ASSERT_TRUE(isNumber(plan.browserClue)) << plan.browserClue;
    EXPECT_GE(std::stoi(plan.browserClue), 1);
    EXPECT_LE(std::stoi(plan.browserClue), 17);  // a clue of the first investigation
  }
}

TEST(RehearsalCameraPlan, TheScriptShowsEachCodeForItsTimeThenTheBlankCard) {
  // The process id keeps test processes running at the same time from sharing the file.
  const auto file = std::filesystem::temp_directory_path() / ("zv-camera-" + std::to_string(::getpid()) + ".script");
  writeCameraScript(file, {{310, "7"}, {325.5, "0"}}, [](const std::string& code) { return "/p/" + code + ".png"; }, "/p/blank.png");
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  // The blank card also opens the script at 0. Each code stays for 2 s: 310 gives way at 312, and
  // 325.5 at 327.5.
  EXPECT_EQ(text, "0 /p/blank.png\n310 /p/7.png\n312 /p/blank.png\n325.5 /p/0.png\n327.5 /p/blank.png\n");
}

}  // namespace
}  // namespace zv::rehearse
