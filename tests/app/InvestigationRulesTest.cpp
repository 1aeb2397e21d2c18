// The clue rules, each row a real QR picture on the camera, decoded by the real decoder.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "InvestigationFixture.h"
#include "app/screens/InvestigationScreenRules.h"
#include "engine/AssetStore.h"
#include "shared/ClueType.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace zv::test {
namespace {

using namespace clue_messages;
using S = ServerStatus;

// One case of the table. Either clue holds a number and message stays null and unread, or clue is
// empty and message must be set, because the test then compares it.
struct Row {
  // Becomes the test's name, so it must be unique in the table and made of letters and digits.
  const char* name;
  std::string code;
  ServerStatus status;
  std::vector<std::int32_t> collected;
  std::optional<std::int32_t> clue;  // a new clue, or
  const char* message;               // the message shown
  // Has a default, so rows can leave it out; an empty value means the log shows the code
  // unchanged.
  std::string loggedCode = {};       // as the log writes the code, when it differs from it
};

std::string rowName(const ::testing::TestParamInfo<Row>& info) { return info.param.name; }

// Joins the scene fixture with the row parameter; each row gets a new world, camera folder and
// log.
class ClueRules : public InvestigationFixture, public ::testing::WithParamInterface<Row> {};

TEST_P(ClueRules, JudgeTheScannedCode) {
  const Row& row = GetParam();
  // The picture is written before the screen opens, so the camera's folder already holds it when
  // the camera is made.
  showCode(row.code);
  openScreen();
  // openScreen fetches the shared state, so it can be filled only after that call. No frame has
  // run yet, so the screen starts with the row's status and clues already in place.
  state->ServerStatus = row.status;
  state->InvestigationItems = row.collected;
  // Steps frames for up to three seconds. Without this check, a picture that could not be read
  // would look like a wrong judgment.
  ASSERT_TRUE(runUntilJudged()) << "the code was never read";

  // The log escapes control characters and quotes: a tab, 12 and a newline are logged as \t12\n,
  // which is why such rows carry their logged form.
  const std::string logged = "code \"" + (row.loggedCode.empty() ? row.code : row.loggedCode) + "\": ";
  ASSERT_EQ(judgments().size(), 1u);
  // One buzz per judged code, whether it is a new clue or a refusal.
  EXPECT_EQ(vibrator->count(), 1);
  InvestigationScreen& judged = *screen();
  // Scanning pauses after either outcome, so the same picture is not judged again at once.
  EXPECT_FALSE(judged.scanning());
  if (row.clue) {
    EXPECT_EQ(judgments()[0], logged + "new clue " + std::to_string(*row.clue));
    // The recorder on the canvas hears the acquired event, so this checks both the number and that
    // it was raised once.
    EXPECT_EQ(acquiredClues, std::vector<std::int32_t>{*row.clue});
    auto description = world.assets().load<ClueType>(ClueType::AssetPath(*row.clue));
    ASSERT_TRUE(description);
    EXPECT_EQ(judged.ClueFoundPanelLabel->text, description->Name);
    EXPECT_TRUE(judged.ClueFoundImage->sprite);
    // The two panels exclude each other: a found clue leaves the message label empty, and a
    // refusal leaves the clue label empty.
    EXPECT_EQ(judged.MessagePanelLabel->text, "");
  } else {
    EXPECT_EQ(judgments()[0], logged + row.message);
    // A refusal must not raise the acquired event at all.
    EXPECT_TRUE(acquiredClues.empty());
    EXPECT_EQ(judged.MessagePanelLabel->text, row.message);
    EXPECT_EQ(judged.ClueFoundPanelLabel->text, "");
  }
}

// The rows also fix the order of the rules. Zero comes first in any status, so 0 while voting
// gives kZero. Next come numbers that are no clue: -3 is not wanted even when listed as collected,
// and 100 while voting is not wanted rather than not now. Then collected clues, ahead of the
// status, and last the status itself. The first investigation takes 1 to 17, the second 18 to 44,
// so 17, 18, 44 and 45 test the edges. 2147483648 is one above the largest 32-bit value and counts
// as text, not as a wrapped number.
INSTANTIATE_TEST_SUITE_P(
    Table, ClueRules,
    ::testing::Values(
        // Each investigation collects its own clues.
        Row{"First7", "7", S::Investigation1, {}, 7, nullptr},
        Row{"First1", "1", S::Investigation1, {3, 9}, 1, nullptr},
        Row{"First17", "17", S::Investigation1, {}, 17, nullptr},
        Row{"First18", "18", S::Investigation1, {}, std::nullopt, kNotWanted},
        Row{"First25", "25", S::Investigation1, {}, std::nullopt, kNotWanted},
        Row{"Second7", "7", S::Investigation2, {}, std::nullopt, kNotWanted},
        Row{"Second17", "17", S::Investigation2, {}, std::nullopt, kNotWanted},
        Row{"Second18", "18", S::Investigation2, {}, 18, nullptr},
        Row{"Second25", "25", S::Investigation2, {7}, 25, nullptr},
        Row{"Second44", "44", S::Investigation2, {}, 44, nullptr},
        // Zero, and numbers that are no clue, in any status.
        Row{"ZeroFirst", "0", S::Investigation1, {}, std::nullopt, kZero},
        Row{"ZeroVoting", "0", S::Voting1, {}, std::nullopt, kZero},
        Row{"ZeroNotStarted", "0", S::NotStarted, {}, std::nullopt, kZero},
        Row{"FortyFiveFirst", "45", S::Investigation1, {}, std::nullopt, kNotWanted},
        Row{"FortyFiveSecond", "45", S::Investigation2, {}, std::nullopt, kNotWanted},
        Row{"HundredSecond", "100", S::Investigation2, {}, std::nullopt, kNotWanted},
        Row{"HundredVoting", "100", S::Voting2, {}, std::nullopt, kNotWanted},
        Row{"NegativeFirst", "-3", S::Investigation1, {}, std::nullopt, kNotWanted},
        Row{"NegativeSecond", "-3", S::Investigation2, {}, std::nullopt, kNotWanted},
        Row{"NegativeCollected", "-3", S::Investigation1, {-3}, std::nullopt, kNotWanted},
        // Collected already: ahead of the status rules.
        Row{"CollectedFirst", "7", S::Investigation1, {2, 7}, std::nullopt, kAlreadyCollected},
        Row{"CollectedSecondEarly", "7", S::Investigation2, {7}, std::nullopt, kAlreadyCollected},
        Row{"CollectedFirstLate", "25", S::Investigation1, {25}, std::nullopt, kAlreadyCollected},
        Row{"CollectedVoting", "7", S::Voting1, {7}, std::nullopt, kAlreadyCollected},
        Row{"CollectedInProgress", "30", S::InProgress, {30}, std::nullopt, kAlreadyCollected},
        // Outside the investigations.
        Row{"Voting1", "7", S::Voting1, {}, std::nullopt, kNotNow},
        Row{"InProgress", "7", S::InProgress, {}, std::nullopt, kNotNow},
        Row{"NotStarted", "30", S::NotStarted, {}, std::nullopt, kNotNow},
        Row{"Ok", "30", S::Ok, {}, std::nullopt, kNotNow},
        Row{"Error", "7", S::Error, {}, std::nullopt, kNotNow},
        // Texts that are no decimal 32-bit number.
        Row{"Url", "https://zevarinte.example/prova/7", S::Investigation1, {}, std::nullopt, kNotWanted},
        Row{"Word", "sette", S::Investigation1, {}, std::nullopt, kNotWanted},
        Row{"Decimal", "7.0", S::Investigation1, {}, std::nullopt, kNotWanted},
        Row{"TwoSigns", "+-7", S::Investigation1, {}, std::nullopt, kNotWanted},
        Row{"Trailing", "7a", S::Investigation1, {}, std::nullopt, kNotWanted},
        Row{"InnerSpace", "1 7", S::Investigation1, {}, std::nullopt, kNotWanted},
        Row{"IntOverflow", "2147483648", S::Investigation1, {}, std::nullopt, kNotWanted},
        Row{"IntUnderflow", "-2147483649", S::Investigation2, {}, std::nullopt, kNotWanted},
        Row{"Huge", "99999999999999999999", S::Investigation2, {}, std::nullopt, kNotWanted},
        Row{"IntMax", "2147483647", S::Investigation2, {}, std::nullopt, kNotWanted},
        // Decimal text with white space around it and one sign.
        Row{"Spaces", "  7 ", S::Investigation1, {}, 7, nullptr},
        Row{"Plus", "+25", S::Investigation2, {}, 25, nullptr},
        Row{"LeadingZeros", "007", S::Investigation1, {}, 7, nullptr},
        Row{"TabsAndNewline", "\t12\n", S::Investigation1, {}, 12, nullptr, "\\t12\\n"},
        Row{"MinusZero", "-0", S::Investigation2, {}, std::nullopt, kZero},
        Row{"Quoted", "\"7\"", S::Investigation1, {}, std::nullopt, kNotWanted, "\\\"7\\\""}),
    rowName);

}  // namespace
}  // namespace zv::test
