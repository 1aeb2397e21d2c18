/*
 * Checks the text, number and date helpers of Utils, mostly through tables of inputs and expected
 * results. Many results depend on state of the whole process: the TZ variable, the default locale,
 * and the culture kept in Utils. Scoped helpers put back the first two, while the culture stays as
 * the last test set it, so a test that depends on it must set it first. Expected values are exact,
 * apart from comparisons with the running clock, and bad input is matched with the exact exception
 * type.
 */
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include "utils/Utf16.h"
#include "utils/ScopedDefaultLocale.h"
#include "utils/Utils.h"

using namespace std::chrono;
using zv::Utils;
using zv::testing::ScopedDefaultLocale;

namespace {

// Sets TZ for one test and puts the previous value back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // The text is copied before setenv runs, because the pointer from getenv may no longer be
    // valid afterwards.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    // Makes the C library read the changed TZ; conversions could otherwise go on using the
    // previous zone.
    tzset();
  }
  ~ScopedTimeZone() {
    // A variable that was not set is removed again, not set to an empty text, which would be a
    // different setting.
    if (old_) setenv("TZ", old_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

// Gives a wall clock reading with no zone attached. Which instant it means is decided only when it
// is converted, by the TZ in force then.
Utils::DateTime at(year_month_day date, seconds timeOfDay = seconds{0}) {
  return Utils::DateTime{local_days{date}} + timeOfDay;
}

// Turns UTF-16 into UTF-8 so that results compare with plain literals and failures print readably.
std::string u8(const std::u16string& s) { return zv::toUtf8(s); }

}  // namespace

TEST(FormatTimeSeconds, TwoLargestPiecesWithSecondsAlwaysCounted) {
  struct Case { int time; const char* text; };
  // Units that are zero are skipped, except seconds, and the first two left are shown. 3661 is 1h
  // 1m 1s and loses its second; 3600 has no minutes, so "0s" fills the second place. Negative
  // times show as zero.
  const Case cases[] = {
      {3600, "1h 0s"},   {3601, "1h 1s"}, {3661, "1h 1m"}, {86400, "1d 0s"}, {86400 + 3600 + 60 + 1, "1d 1h"},
      {2 * 86400 + 59, "2d 59s"}, {59, "59s"}, {0, "0s"}, {60, "1m 0s"}, {-5, "0s"},
  };
  for (const auto& c : cases) EXPECT_EQ(u8(Utils::formatTimeSeconds(c.time)), c.text) << c.time;
  // The fraction is cut, not rounded.
  EXPECT_EQ(u8(Utils::formatTimeSeconds(59.9f)), "59s");
  EXPECT_EQ(u8(Utils::formatTimeSeconds(-0.5f)), "0s");
  EXPECT_THROW(Utils::formatTimeSeconds(std::numeric_limits<float>::quiet_NaN()), std::invalid_argument);
}

TEST(FormatMinutesAndSeconds, UnlimitedMinutesAndPaddedSeconds) {
  struct Case { float time; const char* text; };
  // A negative time is written as minutes rounded down plus seconds counted up from there: -5 is
  // -60 + 55, so "-1:55", and -65 is -120 + 55, so "-2:55". Whole minutes need no seconds, so -60
  // is "-1:00".
  const Case cases[] = {
      {5, "0:05"}, {9, "0:09"}, {10, "0:10"}, {65, "1:05"}, {600, "10:00"}, {3600, "60:00"},
      {59.9f, "0:59"}, {-5, "-1:55"}, {-60, "-1:00"},
      // A negative fraction is cut toward zero: -5.5 s shows as -5 s does.
      {-5.5f, "-1:55"}, {-59.5f, "-1:01"}, {-65.9f, "-2:55"},
      // Cut to a whole minute, it shows that minute, never 60 seconds.
      {-0.5f, "0:00"}, {-60.5f, "-1:00"}, {-120.25f, "-2:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(u8(Utils::FormatMinutesAndSeconds(c.time)), c.text) << c.time;
  EXPECT_EQ(u8(Utils::FormatMinutesAndSeconds(125)), "2:05");
  EXPECT_THROW(Utils::FormatMinutesAndSeconds(std::numeric_limits<float>::infinity()), std::invalid_argument);
}

TEST(GetFloat, TextReadWithPointAsBothSeparators) {
  struct Case { const char16_t* text; float value; };
  // Outer white space, a sign, an exponent and a point with digits on only one side are accepted.
  // A number too small for a float becomes 0 without an error.
  const Case good[] = {{u"1.5", 1.5f}, {u" -2e3 ", -2000.0f}, {u"+.5", 0.5f}, {u"7.", 7.0f}, {u"1E-2", 0.01f},
                       {u"\t42\n", 42.0f}, {u"1e-60", 0.0f}};
  for (const auto& c : good) EXPECT_FLOAT_EQ(Utils::GetFloat(c.text), c.value) << u8(c.text);

  // A comma is refused here even as a thousands mark, and so are a second point, an exponent
  // without digits, a hex prefix and the word NaN.
  const char16_t* bad[] = {u"1,5", u"1.000.5", u"", u"  ", u"-", u"e5", u"1e", u"1e+", u"0x10", u"1 2", u"NaN", u"1,234.5"};
  for (const auto* text : bad) EXPECT_THROW(Utils::GetFloat(text), std::invalid_argument) << u8(text);
  // Well-formed text with too large a value gets another exception than malformed text, so callers
  // can tell the two apart.
  EXPECT_THROW(Utils::GetFloat(u"1e39"), std::out_of_range);
  EXPECT_THROW(Utils::GetFloat(u"-999999999999999999999999999999999999999999"), std::out_of_range);
}

TEST(GetFloat, ValuesOfAnyKind) {
  // No value at all counts as 0, while a type that cannot be read as a number, such as the vector
  // below, is an error.
  EXPECT_EQ(Utils::GetFloat(std::any{}), 0.0f);
  EXPECT_EQ(Utils::GetFloat(std::any{true}), 1.0f);
  EXPECT_EQ(Utils::GetFloat(std::any{false}), 0.0f);
  EXPECT_EQ(Utils::GetFloat(std::any{7}), 7.0f);
  EXPECT_EQ(Utils::GetFloat(std::any{std::uint64_t{9}}), 9.0f);
  EXPECT_EQ(Utils::GetFloat(std::any{0.1}), 0.1f);
  // Text inside an any may group thousands with commas, unlike text passed directly, where
  // "1,234.5" is refused.
  EXPECT_EQ(Utils::GetFloat(std::any{std::u16string(u"1,234.5")}), 1234.5f);
  EXPECT_EQ(Utils::GetFloat(std::any{std::string("-1,000")}), -1000.0f);
  EXPECT_THROW(Utils::GetFloat(std::any{std::u16string(u"1.2.3")}), std::invalid_argument);
  EXPECT_THROW(Utils::GetFloat(std::any{std::vector<int>{1}}), std::invalid_argument);
  EXPECT_EQ(Utils::GetFloat(1.00000001), 1.0f);
}

TEST(GetFloat, NumbersBeyondSinglePrecisionAreErrors) {
  constexpr float kMax = std::numeric_limits<float>::max();
  // Just below the point where rounding would give infinity, the nearest float is the largest one.
  EXPECT_EQ(Utils::GetFloat(0x1.fffffe8p127), kMax);
  EXPECT_EQ(Utils::GetFloat(std::any{-0x1.fffffe8p127}), -kMax);
  // Infinity and NaN pass through as they are; only a finite number that would turn infinite is an
  // error.
  EXPECT_TRUE(std::isinf(Utils::GetFloat(std::numeric_limits<double>::infinity())));
  EXPECT_TRUE(std::isnan(Utils::GetFloat(std::any{std::numeric_limits<double>::quiet_NaN()})));
  // The first value lies exactly halfway between the largest float and the next step. Ties go to
  // the even neighbour, which here would be infinity, so it is the smallest number refused.
  for (double tooLarge : {0x1.ffffffp127, 1e39, -1e300, std::numeric_limits<double>::max()}) {
    EXPECT_THROW(Utils::GetFloat(tooLarge), std::out_of_range) << tooLarge;
    EXPECT_THROW(Utils::GetFloat(std::any{tooLarge}), std::out_of_range) << tooLarge;
  }
  // Beyond double too. Narrowing it to double first could give infinity, which passes as valid, so
  // the range has to be checked on the original value.
  EXPECT_THROW(Utils::GetFloat(std::any{1e4000L}), std::out_of_range);
}

TEST(GetFloat, NullTextPointers) {
  // A null pointer is no text: an error where a text is required, none where any value will do.
  EXPECT_THROW(Utils::GetFloat(static_cast<const char16_t*>(nullptr)), std::invalid_argument);
  EXPECT_EQ(Utils::GetFloat(std::any{static_cast<const char16_t*>(nullptr)}), 0.0f);
  EXPECT_EQ(Utils::GetFloat(std::any{static_cast<const char*>(nullptr)}), 0.0f);
  EXPECT_EQ(Utils::GetFloat(std::any{static_cast<const char*>("2.5")}), 2.5f);
}

TEST(UCFirst, UpperCasesTheFirstCharacterOnly) {
  // Upper case follows the default locale, so it is fixed here instead of being taken from the
  // machine.
  ScopedDefaultLocale italian("it_IT");
  EXPECT_EQ(Utils::UCFirst(std::nullopt), u"");
  EXPECT_EQ(Utils::UCFirst(u""), u"");
  EXPECT_EQ(Utils::UCFirst(u"a"), u"A");
  EXPECT_EQ(Utils::UCFirst(u"\u00e8 tardi"), u"\u00c8 tardi");
  // The rest of the text is left alone: the capital L stays and nothing is lowered.
  EXPECT_EQ(Utils::UCFirst(u"iL caso"), u"IL caso");
  // One character for one: letters whose upper case is two characters stay as they are.
  EXPECT_EQ(Utils::UCFirst(u"\u00dfe"), u"\u00dfe");        // sharp s, not "SSe"
  EXPECT_EQ(Utils::UCFirst(u"\u0149a"), u"\u0149a");        // n preceded by apostrophe
  EXPECT_EQ(Utils::UCFirst(u"\ufb01ne"), u"\ufb01ne");      // the fi ligature
  EXPECT_EQ(Utils::UCFirst(u"\u01c6a"), u"\u01c4a");        // dz with caron has a one-letter upper case
  // A letter outside the BMP is a surrogate pair and is upper-cased whole.
  EXPECT_EQ(Utils::UCFirst(u"\U00010428x"), u"\U00010400x");
}

TEST(UCFirst, FollowsTheCurrentCulture) {
  ScopedDefaultLocale turkish("tr_TR");
  // In Turkish the upper case of i keeps its dot (U+0130), so the same call gives another letter
  // than under the Italian locale.
  EXPECT_EQ(Utils::UCFirst(u"istanbul"), u"\u0130stanbul");
}

TEST(FormatTextMaxLenght, CutsAndFills) {
  const std::u16string ten = u"abcdefghij";
  // The limit counts the kept text only; the fill comes on top, so the result here has 7
  // characters.
  EXPECT_EQ(Utils::formatTextMaxLenght(ten, 4), u"abcd...");
  // Text that fits exactly is not cut.
  EXPECT_EQ(Utils::formatTextMaxLenght(ten, 10), ten);
  EXPECT_EQ(Utils::formatTextMaxLenght(ten, 11), ten);
  EXPECT_EQ(Utils::formatTextMaxLenght(ten, 0, u"\u2026"), u"\u2026");
  EXPECT_EQ(Utils::formatTextMaxLenght(std::nullopt, 3), std::nullopt);
  // An empty text comes back before the limit is looked at, so -1 passes here and throws just
  // below.
  EXPECT_EQ(Utils::formatTextMaxLenght(u"", -1), u"");
  EXPECT_THROW(Utils::formatTextMaxLenght(ten, -1), std::invalid_argument);
}

TEST(FormatCurrency, WholeAmountsWithoutDecimalsOthersWithTheCulturesDecimals) {
  ScopedDefaultLocale italian("it_IT");
  // The culture is separate from the default locale set above, and it stays set after this test.
  Utils::setCultureInfo("it_IT");
  struct Case { double amount; int decimals; const char* text; };
  // With 0 decimals 5.0 shows none and 5.5 shows the culture's two; asking for 1 also gives two.
  // 1.2345 with 3 is rounded twice, to 1.235 and then to "1,24", while with 2 it is rounded once,
  // to "1,23". A result of zero loses its minus sign.
  const Case cases[] = {
      {5.0, 0, "5"},          {5.5, 0, "5,50"},          {1234567.0, 0, "1.234.567"}, {1234.5, 0, "1.234,50"},
      {1.2345, 3, "1,24"},    {1.2345, 2, "1,23"},       {2.675, 0, "2,68"},          {-2.5, 0, "-2"},
      {-1234.5, 1, "-1.234,50"}, {5.0, 2, "5,00"},       {-0.001, 2, "0,00"},         {0.1 + 0.2, 1, "0,30"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(u8(Utils::formatCurrency(c.amount, c.decimals)), c.text) << c.amount << " d=" << c.decimals;
  }
  EXPECT_EQ(Utils::formatCurrency(5, 2), Utils::formatCurrency(5.0, 2));
  EXPECT_EQ(Utils::formatCurrency(1234, 0, true), u"1.234");

  // The default locale is still Italian here, so the swapped separators show that the culture
  // alone decides them.
  Utils::setCultureInfo("en_US");
  EXPECT_EQ(u8(Utils::formatCurrency(1234.5)), "1,234.50");
  EXPECT_EQ(u8(Utils::formatCurrency(-1234567.0)), "-1,234,567");

  // Above 2,147,483,647, the largest 32-bit int, and refused instead of being cut short.
  EXPECT_THROW(Utils::formatCurrency(3e9), std::out_of_range);
  EXPECT_THROW(Utils::formatCurrency(std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
}

TEST(CheckZeroFormatCurrency, KeepsOnlyDigits) {
  // The separators go and the decimals stay, so 1.234,50 turns into 123450.
  EXPECT_EQ(Utils::CheckZeroFormatCurrency(u"\u20ac 1.234,50"), u"123450");
  // U+0661 is a digit in Arabic script; only 0 to 9 are kept.
  EXPECT_EQ(Utils::CheckZeroFormatCurrency(u"$1,234.50 \u0661"), u"123450");
  EXPECT_EQ(Utils::CheckZeroFormatCurrency(u"gratis"), u"");
}

TEST(HexEncryption, EncodesProductAndDecodesQuotient) {
  struct Enc { int value, constant; const char* text; };
  // The product is written as 32 bits: -1 becomes FFFFFFFF, and 0x40000000 * 4 is 2 to the power
  // 32, of which only zeros are left.
  const Enc encodings[] = {{5, 3, "F"}, {-1, 1, "FFFFFFFF"}, {0, 7, "0"}, {255, 1, "FF"}, {0x40000000, 4, "0"},
                           {std::numeric_limits<int>::min(), 1, "80000000"}};
  for (const auto& e : encodings) EXPECT_EQ(u8(Utils::hexEncrypt(e.value, e.constant)), e.text);

  struct Dec { const char16_t* text; int constant; const char* value; };
  // Reads the digits as a signed 32-bit number and divides, cutting toward zero: FFFFFFF9 is -7,
  // and -7 / 2 gives -3. Lower case, outer white space and extra leading zeros are accepted.
  const Dec decodings[] = {{u"F", 3, "5"}, {u"FFFFFFFF", 1, "-1"}, {u" ff\t", 3, "85"}, {u"0000000010", 2, "8"},
                           {u"7", 2, "3"}, {u"FFFFFFF9", 2, "-3"}, {u"80000000", 1, "-2147483648"}};
  for (const auto& d : decodings) EXPECT_EQ(u8(Utils::hexDecrypt(d.text, d.constant)), d.value) << u8(d.text);

  // Decoding gives the value back only while value times constant fits 32 bits. The largest here,
  // 1 << 20, gives 7,340,032.
  for (int v : {0, 1, -1, 12345, -98765, 1 << 20}) {
    EXPECT_EQ(u8(Utils::hexDecrypt(Utils::hexEncrypt(v, 7), 7)), std::to_string(v));
  }
  // Neither a prefix nor a sign is allowed; a negative number has to be written in its 32-bit
  // form.
  for (const char16_t* bad : {u"", u"0x1F", u"-1", u"G", u"#FF", u"1 2"}) {
    EXPECT_THROW(Utils::hexDecrypt(bad, 1), std::invalid_argument) << u8(bad);
  }
  // Nine digits that count need more than 32 bits, unlike the ten digits above with their leading
  // zeros.
  EXPECT_THROW(Utils::hexDecrypt(u"123456789", 1), std::out_of_range);
  // -2147483648 divided by -1 is one more than the largest int.
  EXPECT_THROW(Utils::hexDecrypt(u"80000000", -1), std::out_of_range);
  EXPECT_THROW(Utils::hexDecrypt(u"F", 0), std::invalid_argument);
}

TEST(Utf16Bytes, LowByteFirstAndBack) {
  // Each UTF-16 unit gives two bytes, low byte first: U+20AC becomes AC, 20.
  EXPECT_EQ(Utils::GetBytes(u"ab"), (std::vector<std::uint8_t>{0x61, 0, 0x62, 0}));
  EXPECT_EQ(Utils::GetBytes(u"\u20ac"), (std::vector<std::uint8_t>{0xAC, 0x20}));
  EXPECT_TRUE(Utils::GetBytes(u"").empty());
  for (const char16_t* s : {u"", u"Hai gi\u00e0 questa prova", u"\U0001F3AD!"}) {
    EXPECT_EQ(Utils::GetString(Utils::GetBytes(s)), s);
  }
  // A character outside the BMP is two units, so 4 bytes.
  EXPECT_EQ(Utils::GetBytes(u"\U0001F3AD").size(), 4u);
  // Three bytes leave half a unit over, which is an error and not dropped.
  EXPECT_THROW(Utils::GetString({0x61, 0, 0x62}), std::invalid_argument);
}

TEST(Hash, FixedAcrossRuns) {
  // The second text is put together at run time, so equal hashes show that only the content
  // counts, not where it is stored.
  EXPECT_EQ(Utils::hash(u"Rigoletto"), Utils::hash(std::u16string(u"Rigo") + u"letto"));
  EXPECT_NE(Utils::hash(u"Rigoletto"), Utils::hash(u"Duca"));
  // Pinned: a value that changed between runs or versions would break stored hashes.
  EXPECT_EQ(u8(Utils::hash(u"Rigoletto")), "-666862331");
  EXPECT_EQ(u8(Utils::hash(u"")), "1");
}

TEST(SetCultureInfo, ANameNoCultureHasIsRefused) {
  EXPECT_THROW(Utils::setCultureInfo(""), std::invalid_argument);
  // A region without a language names no culture.
  EXPECT_THROW(Utils::setCultureInfo("_US"), std::invalid_argument);
  EXPECT_NO_THROW(Utils::setCultureInfo("en-US"));
}

TEST(GetWeekNumber, LastDaysOfDecemberStayInTheOldYear) {
  Utils::setCultureInfo("it_IT");
  struct Case { year_month_day date; int week; };
  // Weeks start on Monday: 3 January 2021, a Sunday, is still in week 53 and the 4th starts week
  // 1. Unlike ISO numbering, a week shared with the next year keeps the old number until December
  // ends: Monday 31 December 2007 is 53 and the next day is 1.
  const Case cases[] = {
      {2007y / December / 31, 53}, {2024y / December / 30, 53}, {2010y / January / 1, 53}, {2008y / January / 1, 1},
      {2024y / January / 1, 1},    {2021y / January / 3, 53},   {2021y / January / 4, 1},  {2021y / January / 10, 1},
      {2021y / January / 11, 2},   {2024y / June / 15, 24},     {2026y / January / 1, 1},  {2015y / December / 31, 53},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utils::GetWeekNumber(at(c.date)), c.week) << static_cast<int>(c.date.year()) << "-" << static_cast<unsigned>(c.date.month()) << "-" << static_cast<unsigned>(c.date.day());
    // The last second of the day must give the same week as midnight, so the time of day has no
    // influence.
    EXPECT_EQ(Utils::GetWeekNumber(at(c.date, hours{23} + minutes{59} + seconds{59})), c.week) << static_cast<int>(c.date.year()) << "-" << static_cast<unsigned>(c.date.month()) << "-" << static_cast<unsigned>(c.date.day());
  }
}

TEST(DateTimeToUnixTimestamp, LocalWallClockAgainstLocalEpoch) {
  {
    // Each zone has its own block, so the first is put back before the second is set.
    ScopedTimeZone utc("UTC0");
    EXPECT_EQ(Utils::DateTimeToUnixTimestamp(at(1970y / January / 1)), 0.0);
    EXPECT_EQ(Utils::DateTimeToUnixTimestamp(at(2001y / September / 9, hours{1} + minutes{46} + seconds{40})), 1e9);
    // Halves go to the even neighbour.
    EXPECT_EQ(Utils::DateTimeToUnixTimestamp(at(1970y / January / 1) + milliseconds{500}), 0.0);
    EXPECT_EQ(Utils::DateTimeToUnixTimestamp(at(1970y / January / 1) + milliseconds{1500}), 2.0);
    EXPECT_EQ(Utils::DateTimeToUnixTimestamp(at(1970y / January / 1) + milliseconds{2501}), 3.0);
    EXPECT_EQ(Utils::DateTimeToUnixTimestamp(at(1969y / December / 31, hours{23} + minutes{59})), -60.0);
    // The clock is read twice and rounded, so a small difference is allowed.
    EXPECT_NEAR(static_cast<double>(Utils::getTimestamp()), static_cast<double>(std::time(nullptr)), 2.0);
  }
  {
    // Central European time: one hour ahead in January 1970, two in summer.
    ScopedTimeZone rome("CET-1CEST,M3.5.0,M10.5.0/3");
    // The epoch itself is taken in local time, and in Rome it fell at 01:00 on the wall clock.
    EXPECT_EQ(Utils::DateTimeToUnixTimestamp(at(1970y / January / 1, hours{1})), 0.0);
    // In winter the zone is as far ahead as at the epoch, so the result is the true Unix time of
    // 11:00 UTC.
    EXPECT_EQ(Utils::DateTimeToUnixTimestamp(at(2024y / January / 15, hours{12})), 1705316400.0);
    // Noon in July is 10:00 UTC, 1719828000. The summer clock is two hours ahead and the local
    // epoch only one, so the difference of wall clocks is 3600 too large.
    EXPECT_EQ(Utils::DateTimeToUnixTimestamp(at(2024y / July / 1, hours{12})), 1719828000.0 + 3600.0);
    // Allows for that summer hour as well as the 2 seconds, so the test passes all year round.
    EXPECT_NEAR(static_cast<double>(Utils::getTimestamp()), static_cast<double>(std::time(nullptr)), 3602.0);
  }
}
