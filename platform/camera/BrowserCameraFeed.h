#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/camera/CameraFeed.h"

namespace zv {

// The phone's camera in the browser: getUserMedia (the rear camera preferred), its video drawn
// into a canvas and the newest picture copied into the module once a frame. A refused permission,
// no camera at all, or a page that may not have one (not a secure page) is a refused permission.
class BrowserCameraFeed : public CameraFeed {
 public:
  BrowserCameraFeed(int requestedWidth, int requestedHeight);
  ~BrowserCameraFeed() override;  // lets the camera go

  void play() override { playing_ = true; }
  void stop() override { playing_ = false; }
  bool isPlaying() const override { return playing_; }
  void pump(double appTime) override;
  std::string description() const override { return "browser"; }

  // Called by the page when getUserMedia has answered; the answer is given in the next pump().
  void onAnswered(bool granted, std::string why);

 protected:
  void openForPermission() override;

 private:
  std::uint32_t id_;
  int requestedWidth_;
  int requestedHeight_;
  bool playing_ = false;
  std::optional<CameraPermission> answer_;
  std::uint64_t sequence_ = 0;
  std::shared_ptr<const CameraFrame> copied_;  // taken this frame, handed over in the next
};

}  // namespace zv
