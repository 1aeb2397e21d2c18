#pragma once
#include <cstdint>
#include <vector>

#include "platform/camera/CameraFrame.h"

namespace zv {

// A camera picture reduced to the luminance a QR decoder reads: at about kReadRows rows or more
// (a 1080p picture at half size), every step-th row and column.
struct LuminancePicture {
  // A printed card filling a tenth of a 1080p picture's height still has modules of about 3
  // pixels at half size, and reading a quarter of the pixels is what makes a decode fit in a frame
  // (bench/qr).
  static constexpr int kReadRows = 540;

  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height bytes, row-major

  // Throws std::runtime_error when the frame has no pixels or its size and bytes disagree.
  static void check(const CameraFrame& frame);
  // The largest power of two that keeps at least kReadRows rows (and columns).
  static int readStep(const CameraFrame& frame);
  // Fills this picture from every step-th row and column of the frame, reusing its buffer.
  void shrink(const CameraFrame& frame, int step);
};

}  // namespace zv
