// Prices of Utils.
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include <unicode/numberformatter.h>
#include <unicode/numfmt.h>

#include "utils/Utf16.h"
#include "utils/CultureInfo.h"
#include "utils/Utils.h"

namespace zv {

namespace {

namespace number = icu::number;

// CLDR keeps no count of decimals for plain numbers; two is what nearly every culture shows.
constexpr int kNumberDecimalDigits = 2;

// ICU calls do nothing once status holds a failure, so one check after a chain catches an error
// from its first step too.
void check(UErrorCode status, const char* what) {
  if (U_FAILURE(status)) throw std::out_of_range(std::string("formatCurrency: ") + what + ": " + u_errorName(status));
}

std::u16string fromIcu(const icu::UnicodeString& text) {
  return std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

// Digit groups and a fixed number of decimals, halves away from zero, no "-0".
std::u16string grouped(double value, int decimals, const icu::Locale& culture) {
  UErrorCode status = U_ZERO_ERROR;
  // Aligned grouping also separates four-digit amounts in locales such as Polish, whose default
  // leaves them unbroken.
  auto text = number::NumberFormatter::withLocale(culture)
                  .precision(number::Precision::fixedFraction(decimals))
                  .roundingMode(UNUM_ROUND_HALFUP)
                  .grouping(UNUM_GROUPING_ON_ALIGNED)
                  .sign(UNUM_SIGN_NEGATIVE)
                  .formatDouble(value, status)
                  .toString(status);
  check(status, "can't write the amount");
  return fromIcu(text);
}

// Rounds as writing the amount with that many decimals and reading the text back does: the value
// to 15 significant digits, then halves away from zero.
double roundThroughText(double value, int decimals, const icu::Locale& culture) {
  UErrorCode status = U_ZERO_ERROR;
  // The double nearest 1.005 lies slightly below it; fifteen digits restore 1.005, which two
  // decimals then round to 1.01 instead of 1.00.
  auto significant = number::NumberFormatter::withLocale(icu::Locale::getRoot())
                         .precision(number::Precision::maxSignificantDigits(15))
                         .formatDouble(value, status)
                         .toDecimalNumber<std::string>(status);
  check(status, "can't take the amount to 15 digits");
  // Written without groups and read back below with the same culture, so a decimal comma means the
  // same in both steps.
  auto fixed = number::NumberFormatter::withLocale(culture)
                   .precision(number::Precision::fixedFraction(decimals))
                   .roundingMode(UNUM_ROUND_HALFUP)
                   .grouping(UNUM_GROUPING_OFF)
                   .formatDecimal(significant, status)
                   .toString(status);
  check(status, "can't round the amount");

  std::unique_ptr<icu::NumberFormat> reader(icu::NumberFormat::createInstance(culture, status));
  check(status, "no number reader for the culture");
  icu::Formattable result;
  icu::ParsePosition position;
  reader->parse(fixed, result, position);
  // This parse takes no status: on failure the index stays at 0, and after a partial read it stops
  // short of the end.
  if (position.getIndex() != fixed.length()) {
    throw std::invalid_argument("formatCurrency: can't read back '" + toUtf8(fromIcu(fixed)) + "'");
  }
  double rounded = result.getDouble(status);
  check(status, "can't read back the amount");
  return rounded;
}

}  // namespace

std::u16string Utils::formatCurrency(std::int32_t c, std::int32_t d, bool showFree) {
  return formatCurrency(static_cast<double>(c), d, showFree);
}

std::u16string Utils::formatCurrency(double c, std::int32_t decimalLength, bool /*showFree*/) {
  // Comes first because NaN would pass both range comparisons below, and casting it to an integer
  // is undefined.
  if (!std::isfinite(c)) throw std::invalid_argument("formatCurrency: the amount is not a finite number");
  const icu::Locale* chosen = utilsCultureInfo();
  const icu::Locale& culture = chosen ? *chosen : icu::Locale::getDefault();
  double value = c;
  if (decimalLength >= 1) {
    // Only a number comes back, so the default locale used here leaves the separators of the
    // result to culture.
    value = roundThroughText(c, decimalLength, icu::Locale::getDefault());
  } else {
    // The cast drops the fraction, so the bounds lie one past the integer limits: 2147483647.9
    // still fits as 2147483647, while 2147483648 doesn't.
    if (c >= 2147483648.0 || c <= -2147483649.0) {
      throw std::out_of_range("formatCurrency: the amount does not fit in a 32-bit integer");
    }
    auto whole = static_cast<std::int32_t>(c);
    if (!(c - whole > 0)) return grouped(whole, 0, culture);
  }
  // decimalLength sets the rounding, not the digits shown: 12.34 with a decimalLength of 1 becomes
  // 12.3 and is written 12.30 in an English culture.
  return grouped(value, kNumberDecimalDigits, culture);
}

}  // namespace zv
