/*
 * Checks that text becomes a number only if all of it is one, and gives an empty optional
 * otherwise.
 */
#include "engine/NumberText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zv {
namespace {

// An empty expected value means the text must be refused.
struct FiniteCase {
  std::string text;
  std::optional<double> expected;
};

TEST(NumberTextTest, FiniteNumberTakesOnlyTheWholeTextAsAFiniteNumber) {
  const FiniteCase cases[] = {
      {"0", 0.0},    {"2.5", 2.5},         {"-1", -1.0},          {"1e3", 1000.0},
      {"", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt}, {"+1", std::nullopt},
      {"1s", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(finiteNumber(c.text), c.expected) << '"' << c.text << '"';
}

// "1.5" is refused rather than cut to 1, and "99999999999" does not fit a 32-bit int. "0x10" is
// refused too, not read as 0 with the rest ignored.
TEST(NumberTextTest, WholeNumberRefusesFractionsAndOverflowForIntegers) {
  EXPECT_EQ(wholeNumber<long long>("42"), 42);
  EXPECT_EQ(wholeNumber<int>("-7"), -7);
  EXPECT_EQ(wholeNumber<int>("1.5"), std::nullopt);
  EXPECT_EQ(wholeNumber<int>("99999999999"), std::nullopt);
  EXPECT_EQ(wholeNumber<int>("0x10"), std::nullopt);
}

}  // namespace
}  // namespace zv
