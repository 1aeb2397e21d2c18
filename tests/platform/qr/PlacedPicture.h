#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "platform/camera/CameraFrame.h"

namespace zv::test {

// A camera-sized grey frame with `picture` drawn onto it, centred at (cx, cy), scaled and turned
// by degrees, with some sensor noise: a quick stand-in for a photographed card.
inline CameraFrame placePicture(const CameraFrame& picture, int width, int height, double cx, double cy,
                                double scale, double degrees, int noise = 0, std::uint32_t seed = 1) {
  CameraFrame frame;
  frame.width = width;
  frame.height = height;
  frame.rgba.assign(static_cast<std::size_t>(width) * height * 4, 255);
  const double radians = degrees * M_PI / 180.0;
  const double cosA = std::cos(radians), sinA = std::sin(radians);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> jitter(-noise, noise);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Back from the frame into the picture.
      const double dx = (x + 0.5 - cx) / scale, dy = (y + 0.5 - cy) / scale;
      const double px = cosA * dx + sinA * dy + picture.width / 2.0;
      const double py = -sinA * dx + cosA * dy + picture.height / 2.0;
      int value = 120;  // the table the card lies on
      if (px >= 0 && py >= 0 && px < picture.width && py < picture.height)
        value = picture.rgba[(static_cast<std::size_t>(py) * picture.width + static_cast<std::size_t>(px)) * 4];
      if (noise) value = std::clamp(value + jitter(random), 0, 255);
      auto* pixel = &frame.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      pixel[0] = pixel[1] = pixel[2] = static_cast<std::uint8_t>(value);
    }
  }
  return frame;
}

}  // namespace zv::test
