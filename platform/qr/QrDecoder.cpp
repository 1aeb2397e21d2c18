#include "platform/qr/QrDecoder.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include <ZXing/ReadBarcode.h>

namespace zv {
namespace {

// Pictures are read at about this many rows or more: a 1080p camera picture at half size. A
// printed card filling a tenth of the picture's height still has modules of about 3 pixels there,
// and reading a quarter of the pixels is what makes a decode fit in a frame (bench/qr).
constexpr int kReadRows = 540;

ZXing::DecodeHints hintsFor(QrDecoder::Setup setup) {
  ZXing::DecodeHints hints;
  if (setup == QrDecoder::Setup::Defaults) return hints;
  // QR only; rotation tries are for linear codes, and downscaling is done beforehand.
  hints.setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(false).setTryRotate(false).setTryDownscale(false);
  return hints;
}

void checkFrame(const CameraFrame& frame) {
  if (frame.width <= 0 || frame.height <= 0)
    throw std::runtime_error("camera frame has no pixels (" + std::to_string(frame.width) + "x" +
                             std::to_string(frame.height) + ")");
  const auto expected = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * 4;
  if (frame.rgba.size() != expected)
    throw std::runtime_error("camera frame of " + std::to_string(frame.width) + "x" + std::to_string(frame.height) +
                             " holds " + std::to_string(frame.rgba.size()) + " bytes, not " + std::to_string(expected));
}

// The largest power of two that keeps at least kReadRows rows (and columns).
int readStep(const CameraFrame& frame) {
  int step = 1;
  while (std::min(frame.width, frame.height) / (step * 2) >= kReadRows) step *= 2;
  return step;
}

// Luminance of every step-th row, skipping whole rows to spare memory reads. At half size (1080p)
// every other pixel is taken as it is: nearly as fast as green alone, and as many codes found as
// with neighbours averaged (bench/qr). Larger steps average their step neighbours on the row.
void shrinkToLuminance(const CameraFrame& frame, int step, std::vector<std::uint8_t>& lum, int& width, int& height) {
  width = frame.width / step;
  height = frame.height / step;
  lum.resize(static_cast<std::size_t>(width) * height);
  const std::size_t stride = static_cast<std::size_t>(frame.width) * 4;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* p = frame.rgba.data() + stride * static_cast<std::size_t>(y) * step;
    std::uint8_t* out = lum.data() + static_cast<std::size_t>(y) * width;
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

std::optional<std::string> read(const ZXing::ImageView& view, const ZXing::DecodeHints& hints) {
  const auto result = ZXing::ReadBarcode(view, hints);
  if (!result.isValid() || result.format() != ZXing::BarcodeFormat::QRCode) return std::nullopt;
  return result.text();
}

}  // namespace

std::optional<std::string> QrDecoder::decode(const CameraFrame& frame) const {
  checkFrame(frame);
  try {
    const auto hints = hintsFor(setup_);
    const int step = setup_ == Setup::Tuned ? readStep(frame) : 1;
    if (step == 1)
      return read(ZXing::ImageView(frame.rgba.data(), frame.width, frame.height, ZXing::ImageFormat::RGBX), hints);
    // One buffer a thread, reused from frame to frame.
    thread_local std::vector<std::uint8_t> lum;
    int width = 0, height = 0;
    shrinkToLuminance(frame, step, lum, width, height);
    return read(ZXing::ImageView(lum.data(), width, height, ZXing::ImageFormat::Lum), hints);
  } catch (const std::exception& failure) {
    throw std::runtime_error(std::string("QR decoder failed: ") + failure.what());
  }
}

}  // namespace zv
