#include "house/JoinCode.h"

#include <stdexcept>

#include "engine/Log.h"
#include "platform/qr/QrPicture.h"
#include "platform/sdl/Texture.h"

namespace zv {

// Modules of several pixels, so that a smoothing scaler in a window blurs only their edges.
constexpr int kModulePixels = 10;

std::shared_ptr<Texture> joinCodePicture(const std::string& url) {
  try {
    const CameraFrame code = makeQrPicture(url, kModulePixels, 4);
    return Texture::fromPixels(code.width, code.height, code.rgba.data());
  } catch (const std::runtime_error& error) {
    Log::error("No QR code for the join address " + url + ": " + error.what());
    return nullptr;
  }
}

}  // namespace zv
