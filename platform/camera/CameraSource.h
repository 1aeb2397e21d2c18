#pragma once
#include <memory>
#include <string>

#include "platform/camera/CameraFeed.h"

namespace zv {

struct CameraOptions {
  // How long each picture of a frames:DIR source is shown, in app seconds.
  double frameTime = 1.0 / 30.0;
  // The picture size asked of a real camera; it may deliver another.
  int requestedWidth = 1920;
  int requestedHeight = 1080;
};

// Makes the feed that a --camera text names:
//   v4l2[:DEVICE]  the first V4L2 capture device (or DEVICE), asking for the requested size
//   file:PATH      a video or a still picture, decoded by GStreamer, looping
//   frames:DIR     the PNG/JPEG pictures of DIR in name order, each held frameTime, looping, app clock
//   script:FILE    lines "T PATH": from app time T on, the picture PATH, until the next line
//   denied         a camera whose permission is refused
//   none           a phone with no camera at all
// Throws std::invalid_argument, naming the problem, for any other text, an empty DIR, or a
// script that cannot be read; a file or device that cannot be opened is a refused permission.
std::unique_ptr<CameraFeed> makeCameraFeed(const std::string& source, const CameraOptions& options = {});

// The source used when none is given.
inline constexpr const char* kDefaultCameraSource = "v4l2";

}  // namespace zv
