#pragma once
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace zv {

// The whole text as a number of type T: no leading space, sign "+" or trailing characters, the
// same in every locale. Empty when the text is not one.
template <class T>
std::optional<T> wholeNumber(std::string_view text) {
  T parsed{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return parsed;
}

// The whole text as a finite number ("inf" and "nan" are refused).
inline std::optional<double> finiteNumber(std::string_view text) {
  auto value = wholeNumber<double>(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

}  // namespace zv
