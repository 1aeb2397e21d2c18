#pragma once
#include <string>
#include <string_view>

namespace zv {

// Conversions between the UTF-8 texts of the rest of the program and the UTF-16 texts of the
// formatting helpers. Malformed input becomes U+FFFD.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

}  // namespace zv
