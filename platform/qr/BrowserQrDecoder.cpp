// QrDecoder in the browser: ZXing-C++ as the page loads it (the zxing-wasm package, a WebAssembly
// module of its own that the page makes ready before the app starts, as Module.zxing). Its reader
// is called synchronously, so a decode still fits in the frame that asks for it.
#include <emscripten.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/qr/LuminancePicture.h"
#include "platform/qr/QrDecoder.h"

namespace zv {
namespace {

// Returns a malloc'ed UTF-8 text, or 0 when no QR code was found, or -1 when the reader is missing
// or failed (the reason goes to the page's console).
EM_JS(char*, zv_qr_read, (const std::uint8_t* pixels, int width, int height, int tuned), {
  const zx = Module.zxing;
  if (!zx) return -1;
  const size = width * height;
  const buffer = zx._malloc(size);
  if (!buffer) return -1;
  try {
    zx.HEAPU8.set(HEAPU8.subarray(pixels, pixels + size), buffer);
    // The reader's own option record (formats as text, enums as their indices).
    const options = {
      formats: tuned ? "QRCode" : "", tryHarder: !tuned, tryRotate: !tuned, tryInvert: !tuned,
      tryDownscale: !tuned, tryDenoise: false, binarizer: 0, isPure: false, downscaleFactor: 3,
      downscaleThreshold: 500, minLineCount: 2, maxNumberOfSymbols: 1, validateOptionalChecksum: false,
      returnErrors: false, eanAddOnSymbol: 0, textMode: 2, characterSet: 0, tryCode39ExtendedMode: true
    };
    const results = zx.readBarcodesFromPixmap(buffer, width, height, options);
    let text = null;
    for (let i = 0; i < results.size() && text === null; ++i) {
      const result = results.get(i);
      if (result.isValid && String(result.format) === "QRCode") text = result.text;
    }
    results.delete();
    if (text === null) return 0;
    const length = lengthBytesUTF8(text) + 1;
    const out = _malloc(length);
    stringToUTF8(text, out, length);
    return out;
  } catch (e) {
    console.error("QR decoder: " + e);
    return -1;
  } finally {
    zx._free(buffer);
  }
});

}  // namespace

std::optional<std::string> QrDecoder::decode(const CameraFrame& frame) const {
  LuminancePicture::check(frame);
  static LuminancePicture lum;  // one thread in the page: one buffer, reused from frame to frame
  lum.shrink(frame, setup_ == Setup::Tuned ? LuminancePicture::readStep(frame) : 1);
  char* text = zv_qr_read(lum.pixels.data(), lum.width, lum.height, setup_ == Setup::Tuned ? 1 : 0);
  if (text == reinterpret_cast<char*>(-1)) {
    // Said once (the page's console has the reason); a reader that never came up would otherwise
    // be reported at every camera picture.
    static bool reported = false;
    if (reported) return std::nullopt;
    reported = true;
    throw std::runtime_error("QR decoder failed: the page's ZXing reader is missing or failed (see the console)");
  }
  if (!text) return std::nullopt;
  std::string decoded(text);
  std::free(text);
  return decoded;
}

}  // namespace zv
