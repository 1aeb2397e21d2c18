#pragma once
#include <charconv>
#include <optional>
#include <string_view>

namespace zv::showserver {

// The whole text as a decimal number of type T: no sign for unsigned T, no blanks, nothing after
// it, within T's range; nullopt otherwise (also for an empty text).
template <class T>
std::optional<T> wholeNumber(std::string_view text) {
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace zv::showserver
