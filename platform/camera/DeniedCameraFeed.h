#pragma once
#include "platform/camera/CameraFeed.h"

namespace zv {

// A camera the user did not allow: every permission request is refused.
class DeniedCameraFeed : public CameraFeed {
 public:
  void play() override {}
  void stop() override {}
  bool isPlaying() const override { return false; }
  void pump(double) override {}
  std::string description() const override { return "denied"; }

 protected:
  void openForPermission() override;
};

}  // namespace zv
