#pragma once
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#ifndef __cpp_lib_to_chars
#include <cctype>
#include <limits>
#include <locale>
#include <sstream>
#endif

namespace zv {

#ifndef __cpp_lib_to_chars
// What from_chars takes for a floating-point number, read in the classic locale: no leading
// space, "+" or hexadecimal form; "inf" and "nan" as from_chars reads them.
template <class T>
std::optional<T> wholeFloatingNumber(std::string_view text) {
  if (text.empty() || text.front() == '+' || std::isspace(static_cast<unsigned char>(text.front())) ||
      text.find_first_of("xX") != std::string_view::npos)
    return std::nullopt;
  std::istringstream in{std::string(text)};
  in.imbue(std::locale::classic());
  T parsed{};
  in >> std::noskipws >> parsed;
  if (in.fail() || in.peek() != std::char_traits<char>::eof()) {
    std::string lower(text);
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool negative = lower.front() == '-';
    const std::string_view word = std::string_view(lower).substr(negative ? 1 : 0);
    if (word == "inf" || word == "infinity") return negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    if (word == "nan") return std::numeric_limits<T>::quiet_NaN();
    return std::nullopt;
  }
  return parsed;
}
#endif

// The whole text as a number of type T: no leading space, sign "+" or trailing characters, the
// same in every locale. Empty when the text is not one.
template <class T>
std::optional<T> wholeNumber(std::string_view text) {
#ifndef __cpp_lib_to_chars
  // A C++ library without from_chars for floating point (the browser build's libc++ 14).
  if constexpr (std::is_floating_point_v<T>) {
    return wholeFloatingNumber<T>(text);
  } else
#endif
  {
    T parsed{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return parsed;
  }
}

// The shortest text that reads back as the same float, the same in every locale.
inline std::string floatText(float value) {
#ifdef __cpp_lib_to_chars
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, static_cast<std::size_t>(end - buffer));
#else
  // Without to_chars for floating point: the fewest significant digits that read back exactly.
  for (int digits = 1;; ++digits) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(digits);
    out << value;
    if (digits >= 9 || wholeNumber<float>(out.str()) == value) return out.str();
  }
#endif
}

// The whole text as a finite number ("inf" and "nan" are refused).
inline std::optional<double> finiteNumber(std::string_view text) {
  auto value = wholeNumber<double>(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

}  // namespace zv
