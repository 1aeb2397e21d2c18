/*
 * Converts text between UTF-8 and UTF-16 by way of icu::UnicodeString.
 */
#include "utils/Utf16.h"

#include <unicode/unistr.h>

namespace zv {

std::u16string toUtf16(std::string_view utf8) {
  auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  return std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

std::string toUtf8(std::u16string_view utf16) {
  // Aliases the caller's characters without copying; false means no terminating zero is promised.
  icu::UnicodeString text(false, utf16.data(), static_cast<int32_t>(utf16.size()));
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace zv
