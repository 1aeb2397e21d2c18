/*
 * Finds a V4L2 node that can capture video by opening candidates and asking the driver what they
 * do. A named device is probed alone; otherwise the numbered nodes in /dev are tried in order
 * until one works. Each probe closes its descriptor again, so the result carries a path and not an
 * open device.
 */
#include "platform/camera/V4l2Devices.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace zv {
namespace {

bool canCapture(int fd) {
  v4l2_capability caps{};
  if (ioctl(fd, VIDIOC_QUERYCAP, &caps) != 0) return false;
  // capabilities describes the whole physical device, which may have several nodes; device_caps,
  // when the driver fills it, describes just the opened one. Without this a camera's metadata node
  // would pass as a capture node.
  const auto flags = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
  return (flags & V4L2_CAP_VIDEO_CAPTURE) != 0;
}

// Found, AccessDenied, or NoDevice (missing, not a capture device, or another failure).
V4l2Probe probe(const std::string& device) {
  V4l2Probe result;
  result.device = device;
  const int fd = ::open(device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, since later calls may overwrite errno.
    const int failure = errno;
    result.outcome = (failure == EACCES || failure == EPERM) ? V4l2Probe::Outcome::AccessDenied : V4l2Probe::Outcome::NoDevice;
    result.detail = device + ": " + std::strerror(failure);
    return result;
  }
  const bool capture = canCapture(fd);
  ::close(fd);
  result.outcome = capture ? V4l2Probe::Outcome::Found : V4l2Probe::Outcome::NoDevice;
  if (!capture) result.detail = device + ": not a video capture device";
  return result;
}

// An unreadable /dev gives an empty list through the error code.
std::vector<std::string> videoDevices() {
  std::vector<std::pair<int, std::string>> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
    const std::string name = entry.path().filename().string();
    // Skips names that do not start with "video" and the bare name "video", which has no number.
    if (name.rfind("video", 0) != 0 || name.size() == 5) continue;
    const std::string number = name.substr(5);
    // At most six digits, so stoi() below cannot overflow.
    if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }) || number.size() > 6)
      continue;
    found.emplace_back(std::stoi(number), entry.path().string());
  }
  // Sorting on the number puts video2 before video10, which sorting on the path would not.
  std::sort(found.begin(), found.end());
  std::vector<std::string> devices;
  for (auto& [number, path] : found) devices.push_back(std::move(path));
  return devices;
}

}  // namespace

V4l2Probe findCaptureDevice(const std::string& device) {
  if (!device.empty()) return probe(device);
  const auto devices = videoDevices();
  V4l2Probe denied;
  for (const auto& candidate : devices) {
    auto result = probe(candidate);
    if (result.outcome == V4l2Probe::Outcome::Found) return result;
    // The first refusal is kept while the search goes on: a usable later device wins, and
    // otherwise the caller learns that access was the obstacle rather than a missing camera.
    if (result.outcome == V4l2Probe::Outcome::AccessDenied && denied.device.empty()) denied = result;
  }
  if (!denied.device.empty()) return denied;
  V4l2Probe none;
  none.detail = devices.empty() ? "no /dev/video device" : "no video capture device among " + std::to_string(devices.size()) + " /dev/video devices";
  return none;
}

}  // namespace zv
