#pragma once
#include <cstdint>

namespace zv {

// A colour with four 8-bit channels; 255 is full intensity or fully opaque.
struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;

  friend constexpr bool operator==(const Color32&, const Color32&) = default;
};

}  // namespace zv
