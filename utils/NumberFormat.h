#pragma once

namespace zv {

// The separators a number text is read with. The defaults are the invariant ones.
struct NumberFormat {
  char16_t decimalSeparator = u'.';
  char16_t groupSeparator = u',';
};

}  // namespace zv
