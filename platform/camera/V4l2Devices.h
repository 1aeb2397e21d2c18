#pragma once
#include <string>

namespace zv {

// What looking for a V4L2 capture device found.
struct V4l2Probe {
  enum class Outcome { Found, AccessDenied, NoDevice };
  Outcome outcome = Outcome::NoDevice;
  std::string device;  // the device found, or the one that refused access
  std::string detail;  // for the log: why nothing usable was found
};

// Checks device (or, when empty, each /dev/videoN in number order) for a video capture device
// that this user may open.
V4l2Probe findCaptureDevice(const std::string& device);

}  // namespace zv
