/*
 * Picks a feed by matching the source text, whole words first and then "kind:" prefixes. Picture
 * size reaches only the V4L2 feeds and frameTime only the folder slide show. Nothing is opened
 * here; that waits for the permission request.
 */
#include "platform/camera/CameraSource.h"

#include <stdexcept>

#include "platform/camera/DeniedCameraFeed.h"
#include "platform/camera/GstCameraFeed.h"
#include "platform/camera/PictureCameraFeed.h"

namespace zv {
namespace {

// The text after "kind:", which must not be empty.
std::string argumentOf(const std::string& source, const std::string& kind) {
  // Relies on hasKind() having matched: for "file:/a.avi" and "file", substr(5) gives "/a.avi".
  const std::string argument = source.substr(kind.size() + 1);
  if (argument.empty()) throw std::invalid_argument("camera source \"" + source + "\": " + kind + ": needs a path after it");
  return argument;
}

// Searching backwards from position 0 can match only at the start, so "myfile:x" is not of kind
// "file".
bool hasKind(const std::string& source, const std::string& kind) { return source.rfind(kind + ":", 0) == 0; }

}  // namespace

std::unique_ptr<CameraFeed> makeCameraFeed(const std::string& source, const CameraOptions& options) {
  if (source == "denied") return std::make_unique<DeniedCameraFeed>();
  if (source == "none") return std::make_unique<DeniedCameraFeed>(CameraPermission::Unavailable);
  // The empty device means the first one found.
  if (source == "v4l2") return GstCameraFeed::forV4l2("", options.requestedWidth, options.requestedHeight);
  if (hasKind(source, "v4l2"))
    return GstCameraFeed::forV4l2(argumentOf(source, "v4l2"), options.requestedWidth, options.requestedHeight);
  if (hasKind(source, "file")) return GstCameraFeed::forFile(argumentOf(source, "file"));
  if (hasKind(source, "frames")) return PictureCameraFeed::fromFolder(argumentOf(source, "frames"), options.frameTime);
  if (hasKind(source, "script")) return PictureCameraFeed::fromScript(argumentOf(source, "script"));
  throw std::invalid_argument("camera source \"" + source +
                              "\" is none of v4l2[:DEVICE], file:PATH, frames:DIR, script:FILE, denied, none");
}

}  // namespace zv
