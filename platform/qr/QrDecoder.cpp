#include "platform/qr/QrDecoder.h"

#include <stdexcept>

#include <ZXing/ReadBarcode.h>

namespace zv {
namespace {

ZXing::DecodeHints hintsFor(QrDecoder::Setup setup) {
  ZXing::DecodeHints hints;
  if (setup == QrDecoder::Setup::Defaults) return hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode);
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

}  // namespace

std::optional<std::string> QrDecoder::decode(const CameraFrame& frame) const {
  checkFrame(frame);
  try {
    const ZXing::ImageView view(frame.rgba.data(), frame.width, frame.height, ZXing::ImageFormat::RGBX);
    const auto result = ZXing::ReadBarcode(view, hintsFor(setup_));
    if (!result.isValid() || result.format() != ZXing::BarcodeFormat::QRCode) return std::nullopt;
    return result.text();
  } catch (const std::exception& failure) {
    throw std::runtime_error(std::string("QR decoder failed: ") + failure.what());
  }
}

}  // namespace zv
