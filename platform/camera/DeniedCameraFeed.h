#pragma once
#include "platform/camera/CameraFeed.h"

namespace zv {

// A camera the user did not allow: every permission request is refused. Given Unavailable, a
// phone with no camera at all ("none").
class DeniedCameraFeed : public CameraFeed {
 public:
  explicit DeniedCameraFeed(CameraPermission answer = CameraPermission::Refused) : answer_(answer) {}
  void play() override {}
  void stop() override {}
  bool isPlaying() const override { return false; }
  void pump(double) override {}
  std::string description() const override { return answer_ == CameraPermission::Unavailable ? "none" : "denied"; }

 protected:
  void openForPermission() override;

 private:
  CameraPermission answer_;
};

}  // namespace zv
