/*
 * Turns UTF-16 number texts into floats and 32-bit integers, refusing any with leftover
 * characters. Floats take two passes: clean checks the grammar with the caller's separators and
 * builds plain ASCII, then parseFloatText lets std::from_chars convert it. The first pass also
 * yields a rough power of ten, because from_chars reports overflow and underflow with the same
 * error. Hexadecimal texts are accumulated digit by digit. Errors quote the text as given, outer
 * blanks included.
 */
#include "utils/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "utils/Utf16.h"

namespace zv {

namespace {

bool isBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string_view trimBlanks(std::u16string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

[[noreturn]] void notANumber(std::u16string_view text, const char* what) {
  throw std::invalid_argument("'" + toUtf8(text) + "' is not " + what);
}

// The number in plain ASCII ("-12.5e3") plus what is needed to tell overflow from underflow.
struct CleanNumber {
  std::string ascii;
  // 250 gives 2 and 0.004 gives -3; the exponent is added on top, so 0.004e5 ends at 2.
  long magnitude = 0;  // rough power of ten of the value
  bool zero = true;
};

CleanNumber clean(std::u16string_view whole, const NumberFormat& format) {
  std::u16string_view text = trimBlanks(whole);
  CleanNumber out;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    // A plus is accepted but not copied, since std::from_chars rejects one.
    if (text[i] == u'-') out.ascii += '-';
    ++i;
  }
  bool digits = false, decimal = false;
  long integerDigits = 0, leadingFractionZeros = 0;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    if (isDigit(c)) {
      digits = true;
      out.ascii += static_cast<char>(c);
      if (c != u'0') {
        if (out.zero && decimal) out.magnitude = -leadingFractionZeros - 1;
        out.zero = false;
      }
      // Runs after zero is cleared, so the first non-zero digit counts while the leading zeros of
      // 007 don't.
      if (!decimal && !out.zero) ++integerDigits;
      if (decimal && out.zero) ++leadingFractionZeros;
    } else if (c == format.decimalSeparator && !decimal) {
      // The decimal point wins when both separators are the same character.
      decimal = true;
      out.ascii += '.';
    } else if (c == format.groupSeparator && digits && !decimal) {
      // Group sizes go unchecked: with the default separators 1,2,3 reads as 123.
      continue;
    } else {
      break;
    }
  }
  if (!digits) notANumber(whole, "a number");
  if (integerDigits > 0) out.magnitude = integerDigits - 1;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    std::size_t start = i + 1;
    std::string exponent;
    if (start < text.size() && (text[start] == u'+' || text[start] == u'-')) {
      if (text[start] == u'-') exponent += '-';
      ++start;
    }
    std::size_t j = start;
    while (j < text.size() && isDigit(text[j])) exponent += static_cast<char>(text[j++]);
    if (j == start) notANumber(whole, "a number");
    out.ascii += 'e';
    out.ascii += exponent;
    long value = 0;
    auto [ptr, ec] = std::from_chars(exponent.data(), exponent.data() + exponent.size(), value);
    // from_chars leaves value at 0 when the exponent exceeds a long; an extreme of the same sign
    // keeps the direction that parseFloatText tests.
    if (ec == std::errc::result_out_of_range) {
      value = exponent.front() == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    out.magnitude += value;
    i = j;
  }
  if (i != text.size()) notANumber(whole, "a number");
  return out;
}

}  // namespace

float parseFloatText(std::u16string_view text, const NumberFormat& format) {
  CleanNumber number = clean(text, format);
  const char* first = number.ascii.data();
  const char* last = first + number.ascii.size();
  float value = 0.0f;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec == std::errc::result_out_of_range) {
    // 1e39 has magnitude 39 and throws, whereas 1e-50 has -50 and goes on to the underflow path.
    if (!number.zero && number.magnitude > 0) {
      throw std::out_of_range("'" + toUtf8(text) + "' is too large for a single-precision number");
    }
    // Too small to tell from zero: reads as zero (or the nearest denormal).
    double wide = 0.0;
    // The wider range of double still reads 1e-50, and the cast brings it down to float; a text
    // that fails even here becomes 0.
    auto [wptr, wec] = std::from_chars(first, last, wide);
    value = wec == std::errc() ? static_cast<float>(wide) : 0.0f;
    if (number.ascii.front() == '-') value = -std::fabs(value);
  } else if (ec != std::errc() || ptr != last) {
    notANumber(text, "a number");
  }
  return value;
}

std::int32_t parseHex32Text(std::u16string_view whole, bool allowBlanks) {
  std::u16string_view text = allowBlanks ? trimBlanks(whole) : whole;
  if (text.empty()) notANumber(whole, "a hexadecimal number");
  std::uint32_t value = 0;
  int significant = 0;
  for (char16_t c : text) {
    unsigned digit;
    if (isDigit(c)) digit = c - u'0';
    else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    else notANumber(whole, "a hexadecimal number");
    // Leading zeros are free: 0000000FF has nine digits but two significant ones, and reads as
    // 255.
    if (significant > 0 || digit != 0) ++significant;
    // Tested before the shift, so no set bit is pushed out of value.
    if (significant > 8) throw std::out_of_range("'" + toUtf8(whole) + "' has more than 8 hexadecimal digits");
    value = (value << 4) | digit;
  }
  // FFFFFFFF becomes -1.
  return static_cast<std::int32_t>(value);
}

}  // namespace zv
