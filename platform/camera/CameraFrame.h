#pragma once
#include <cstdint>
#include <vector>

namespace zv {

// One camera picture: row-major RGBA, 8 bits a channel, width * height * 4 bytes, no padding.
// sequence grows by one for each new picture a feed delivers, so a reader can tell a new picture
// from the one it already looked at.
struct CameraFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  std::uint64_t sequence = 0;
};

}  // namespace zv
