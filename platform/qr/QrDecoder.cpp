/*
 * Turns a camera frame into QR text through ZXing: the frame is checked, then read whole or shrunk
 * to luminance, and handed over as a view that borrows the pixels.
 */
#include "platform/qr/QrDecoder.h"

#include <stdexcept>
#include <vector>

#include <ZXing/ReadBarcode.h>

#include "platform/qr/LuminancePicture.h"

namespace zv {
namespace {

ZXing::DecodeHints hintsFor(QrDecoder::Setup setup) {
  ZXing::DecodeHints hints;
  if (setup == QrDecoder::Setup::Defaults) return hints;
  // QR only; rotation tries are for linear codes, and downscaling is done beforehand.
  hints.setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(false).setTryRotate(false).setTryDownscale(false);
  return hints;
}

std::optional<std::string> read(const ZXing::ImageView& view, const ZXing::DecodeHints& hints) {
  const auto result = ZXing::ReadBarcode(view, hints);
  // Defaults hints let other barcode formats through, so a valid result of another kind is turned
  // into "no QR code" here.
  if (!result.isValid() || result.format() != ZXing::BarcodeFormat::QRCode) return std::nullopt;
  return result.text();
}

}  // namespace

std::optional<std::string> QrDecoder::decode(const CameraFrame& frame) const {
  // Stays outside the try so that a malformed frame's error keeps its own message, without the
  // prefix added below.
  LuminancePicture::check(frame);
  try {
    const auto hints = hintsFor(setup_);
    const int step = setup_ == Setup::Tuned ? LuminancePicture::readStep(frame) : 1;
    // Full-size frames are read in place, without a copy; 720 rows stay whole, since halving would
    // leave 360, under kReadRows.
    if (step == 1)
      return read(ZXing::ImageView(frame.rgba.data(), frame.width, frame.height, ZXing::ImageFormat::RGBX), hints);
    // One buffer a thread, reused from frame to frame.
    thread_local LuminancePicture lum;
    lum.shrink(frame, step);
    return read(ZXing::ImageView(lum.pixels.data(), lum.width, lum.height, ZXing::ImageFormat::Lum), hints);
  } catch (const std::exception& failure) {
    throw std::runtime_error(std::string("QR decoder failed: ") + failure.what());
  }
}

}  // namespace zv
