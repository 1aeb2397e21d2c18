// Text and number conversions of Utils.
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include "utils/NumberText.h"
#include "utils/Utf16.h"
#include "utils/Utils.h"

namespace zv {

// Turns text and loosely typed values into numbers and back, and reshapes UTF-16 strings. The
// GetFloat overloads meet in two places: text goes to parseFloatText and numbers to toFloat, with
// the std::any overload sorting its value into one or the other. hexDecrypt divides by the
// constant that hexEncrypt multiplied by, and GetString reverses GetBytes. floatSeparator is
// shared state that steers the plain text overloads only; text inside a std::any is read with a
// default NumberFormat.
NumberFormat Utils::floatSeparator{u'.', u'.'};

namespace {

std::u16string asciiToUtf16(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Finite values from here on would round to infinity.
constexpr double kFloatOverflow = 0x1.ffffffp127;

// A number rounded to single precision; one too large for it is an error, not an infinity.
template <class T>
float toFloat(T value) {
  // Integers skip the test: even the largest unsigned long long, about 1.8e19, is far below the
  // float limit of about 3.4e38. Infinities and NaN given as input pass through.
  if constexpr (std::is_floating_point_v<T>) {
    if (std::isfinite(value) && std::fabs(value) >= static_cast<T>(kFloatOverflow)) {
      throw std::out_of_range("GetFloat: " + std::to_string(value) + " is too large for a single-precision number");
    }
  }
  return static_cast<float>(value);
}

// Compares exact types, with no conversions: an int is not found as a long, which is why the
// callers list each type by name.
template <class T>
bool holds(const std::any& value) {
  return value.type() == typeid(T);
}

// The fold goes through the types in order and stops at the first match; nullopt means that none
// matched, which keeps it apart from a stored 0.
template <class... Ts>
std::optional<float> numberIn(const std::any& value) {
  std::optional<float> found;
  ((holds<Ts>(value) ? (found = toFloat(std::any_cast<Ts>(value)), true) : false) || ...);
  return found;
}

bool isNullText(const std::any& value) {
  return (holds<const char16_t*>(value) && !std::any_cast<const char16_t*>(value)) ||
         (holds<const char*>(value) && !std::any_cast<const char*>(value));
}

// Null pointers must have been ruled out with isNullText before, since building a string from one
// is undefined.
std::optional<std::u16string> textIn(const std::any& value) {
  if (holds<std::u16string>(value)) return std::any_cast<std::u16string>(value);
  if (holds<std::u16string_view>(value)) return std::u16string(std::any_cast<std::u16string_view>(value));
  if (holds<const char16_t*>(value)) return std::u16string(std::any_cast<const char16_t*>(value));
  if (holds<std::string>(value)) return toUtf16(std::any_cast<std::string>(value));
  if (holds<std::string_view>(value)) return toUtf16(std::any_cast<std::string_view>(value));
  if (holds<const char*>(value)) return toUtf16(std::any_cast<const char*>(value));
  return std::nullopt;
}

}  // namespace

float Utils::GetFloat(std::u16string_view s) { return parseFloatText(s, floatSeparator); }

float Utils::GetFloat(const char16_t* s) {
  if (!s) throw std::invalid_argument("GetFloat: no text to read");
  return GetFloat(std::u16string_view(s));
}

float Utils::GetFloat(double s) { return toFloat(s); }

// An empty value or null text counts as 0, whereas the pointer overload throws on null. bool is
// handled apart because it is not among the types given to numberIn.
float Utils::GetFloat(const std::any& s) {
  if (!s.has_value() || isNullText(s)) return 0.0f;
  if (holds<bool>(s)) return std::any_cast<bool>(s) ? 1.0f : 0.0f;
  if (auto number = numberIn<float, double, long double, signed char, unsigned char, short, unsigned short, int,
                             unsigned, long, unsigned long, long long, unsigned long long>(s)) {
    return *number;
  }
  if (auto text = textIn(s)) return parseFloatText(*text, NumberFormat{});
  throw std::invalid_argument(std::string("GetFloat: can't convert a value of type ") + s.type().name());
}

std::u16string Utils::UCFirst(const std::optional<std::u16string>& s) {
  if (!s || s->empty()) return {};
  // The whole first code point, so that a letter outside the BMP is not split.
  std::size_t firstLength = s->size() > 1 && U16_IS_LEAD((*s)[0]) && U16_IS_TRAIL((*s)[1]) ? 2 : 1;
  icu::UnicodeString first(s->data(), static_cast<int32_t>(firstLength));
  // Taken before toUpper, which changes first in place; the fallback needs the letter as it was.
  const UChar32 original = first.char32At(0);
  // One character for one: the culture's mapping (Turkish i to dotted I) where it gives one
  // character, else the simple mapping, which leaves a letter like "ß" as it is rather than "SS".
  first.toUpper(icu::Locale::getDefault());
  const UChar32 upper = first.countChar32() == 1 ? first.char32At(0) : u_toupper(original);
  std::u16string out;
  if (U_IS_BMP(upper)) {
    out.push_back(static_cast<char16_t>(upper));
  } else {
    out.push_back(static_cast<char16_t>(U16_LEAD(upper)));
    out.push_back(static_cast<char16_t>(U16_TRAIL(upper)));
  }
  out.append(*s, firstLength);
  return out;
}

std::optional<std::u16string> Utils::formatTextMaxLenght(const std::optional<std::u16string>& txt,
                                                         std::int32_t maxLength, std::u16string_view fillWith) {
  if (!txt || txt->empty()) return txt;
  // Has to precede the cast below, which would turn -1 into a huge length and let the text through
  // uncut.
  if (maxLength < 0) throw std::invalid_argument("formatTextMaxLenght: maxLength must not be negative");
  if (static_cast<std::size_t>(maxLength) >= txt->size()) return txt;
  std::u16string out = txt->substr(0, static_cast<std::size_t>(maxLength));
  // The filler comes on top of maxLength: "abcdef" cut to 4 with "..." gives "abcd...", seven
  // units long.
  out.append(fillWith);
  return out;
}

// Only 0 to 9 stay, so the decimal sign goes too: "1,299.00" becomes "129900", and text without
// digits becomes empty.
std::u16string Utils::CheckZeroFormatCurrency(std::u16string_view formattedPrice) {
  std::u16string digits;
  for (char16_t c : formattedPrice) {
    if (c >= u'0' && c <= u'9') digits += c;
  }
  return digits;
}

std::u16string Utils::hash(std::u16string_view input) {
  // ICU's string hash is fixed (no per-process seed), so results hold across runs.
  icu::UnicodeString text(false, input.data(), static_cast<int32_t>(input.size()));
  return asciiToUtf16(std::to_string(text.hashCode()));
}

std::u16string Utils::hexEncrypt(std::int32_t value, std::int32_t constant) {
  // Unsigned arithmetic wraps on overflow, where signed would be undefined. 10 times 7 is 70,
  // written "46"; 32 bits never need more than the 8 digits below.
  std::uint32_t product = static_cast<std::uint32_t>(value) * static_cast<std::uint32_t>(constant);
  char digits[8];
  auto end = std::to_chars(digits, digits + sizeof digits, product, 16).ptr;
  std::u16string text;
  for (const char* c = digits; c != end; ++c) text += static_cast<char16_t>(std::toupper(*c));
  return text;
}

std::u16string Utils::hexDecrypt(std::u16string_view hexValue, std::int32_t constant) {
  std::int32_t value = parseHex32Text(hexValue);
  if (constant == 0) throw std::invalid_argument("hexDecrypt: the constant must not be 0");
  // This one quotient, 2147483648, is past the largest int32, and the division would be undefined.
  if (value == std::numeric_limits<std::int32_t>::min() && constant == -1) {
    throw std::out_of_range("hexDecrypt: the quotient does not fit in 32 bits");
  }
  return asciiToUtf16(std::to_string(value / constant));
}

std::vector<std::uint8_t> Utils::GetBytes(std::u16string_view str) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(str.size() * 2);
  for (char16_t unit : str) {
    // Low byte first whatever the machine: U+20AC gives AC 20.
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

std::u16string Utils::GetString(const std::vector<std::uint8_t>& bytes) {
  // The check also keeps the read of bytes[i + 1] in range.
  if (bytes.size() % 2 != 0) throw std::invalid_argument("GetString: an odd number of bytes is no UTF-16 text");
  std::u16string text;
  text.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
  }
  return text;
}

}  // namespace zv
