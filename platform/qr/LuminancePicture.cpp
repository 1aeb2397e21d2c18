#include "platform/qr/LuminancePicture.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace zv {

void LuminancePicture::check(const CameraFrame& frame) {
  if (frame.width <= 0 || frame.height <= 0)
    throw std::runtime_error("camera frame has no pixels (" + std::to_string(frame.width) + "x" +
                             std::to_string(frame.height) + ")");
  const auto expected = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * 4;
  if (frame.rgba.size() != expected)
    throw std::runtime_error("camera frame of " + std::to_string(frame.width) + "x" + std::to_string(frame.height) +
                             " holds " + std::to_string(frame.rgba.size()) + " bytes, not " + std::to_string(expected));
}

int LuminancePicture::readStep(const CameraFrame& frame) {
  int step = 1;
  while (std::min(frame.width, frame.height) / (step * 2) >= kReadRows) step *= 2;
  return step;
}

// Whole rows are skipped to spare memory reads. At half size (1080p) every other pixel is taken as
// it is: nearly as fast as green alone, and as many codes found as with neighbours averaged
// (bench/qr). Larger steps average their step neighbours on the row.
void LuminancePicture::shrink(const CameraFrame& frame, int step) {
  width = frame.width / step;
  height = frame.height / step;
  pixels.resize(static_cast<std::size_t>(width) * height);
  const std::size_t stride = static_cast<std::size_t>(frame.width) * 4;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* p = frame.rgba.data() + stride * static_cast<std::size_t>(y) * step;
    std::uint8_t* out = pixels.data() + static_cast<std::size_t>(y) * width;
    if (step == 1) {
      for (int x = 0; x < width; ++x, p += 4) out[x] = static_cast<std::uint8_t>((p[0] + 2 * p[1] + p[2] + 2) >> 2);
      continue;
    }
    if (step == 2) {
      for (int x = 0; x < width; ++x, p += 8) out[x] = static_cast<std::uint8_t>((p[0] + 2 * p[1] + p[2] + 2) >> 2);
      continue;
    }
    for (int x = 0; x < width; ++x) {
      unsigned sum = 0;
      for (int i = 0; i < step; ++i, p += 4) sum += p[0] + 2u * p[1] + p[2];
      out[x] = static_cast<std::uint8_t>(sum / (4u * step));
    }
  }
}

}  // namespace zv
