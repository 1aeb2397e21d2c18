#pragma once
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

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

// Two whole numbers with one separator between them ("540x960", "1290,0"); empty otherwise.
inline std::optional<std::pair<int, int>> numberPair(std::string_view text, char separator) {
  const auto at = text.find(separator);
  if (at == std::string_view::npos) return std::nullopt;
  auto first = wholeNumber<int>(text.substr(0, at));
  auto second = wholeNumber<int>(text.substr(at + 1));
  if (!first || !second) return std::nullopt;
  return std::pair{*first, *second};
}

}  // namespace zv
