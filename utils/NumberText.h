#pragma once
#include <cstdint>
#include <string_view>

#include "utils/NumberFormat.h"

namespace zv {

// Strict readers of number texts. Both throw std::invalid_argument for a text that is not such a
// number and std::out_of_range for one that does not fit the result.

// Blanks around, a sign, digits with group separators before the decimal point (after the first
// digit), one decimal point, an exponent.
float parseFloatText(std::u16string_view text, const NumberFormat& format);

// Hexadecimal digits in either case, at most 8 significant ones, with blanks around when allowed;
// no sign, no prefix. Eight digits with the top bit set read as a negative number.
std::int32_t parseHex32Text(std::u16string_view text, bool allowBlanks = true);

}  // namespace zv
