// makeCameraFeed in the browser build: the page's camera, or one refused for tests.
#include <stdexcept>

#include "platform/camera/BrowserCameraFeed.h"
#include "platform/camera/CameraSource.h"
#include "platform/camera/DeniedCameraFeed.h"

namespace zv {

std::unique_ptr<CameraFeed> makeCameraFeed(const std::string& source, const CameraOptions& options) {
  if (source == "denied") return std::make_unique<DeniedCameraFeed>();
  // The desktop's default names the device's camera: in a page that is the browser's.
  if (source == "browser" || source == kDefaultCameraSource)
    return std::make_unique<BrowserCameraFeed>(options.requestedWidth, options.requestedHeight);
  throw std::invalid_argument("camera source \"" + source + "\" is none of browser, denied");
}

}  // namespace zv
