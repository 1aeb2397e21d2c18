#pragma once
#include <memory>
#include <string>

#include "platform/camera/CameraFrame.h"
#include "platform/camera/CameraPermission.h"

namespace zv {

// A live camera picture. Everything here is called on the frame loop's thread; sources that
// decode elsewhere hand their pictures over in pump(), keeping only the newest, so nothing piles
// up when the reader is slower than the camera.
//   auto request = feed->requestPermission();
//   co_await *request;
//   if (request->granted()) feed->play();
//   ... each frame: feed->pump(world.time()); if (auto frame = feed->newestFrame()) use(*frame);
class CameraFeed {
 public:
  CameraFeed() = default;
  CameraFeed(const CameraFeed&) = delete;
  CameraFeed& operator=(const CameraFeed&) = delete;
  virtual ~CameraFeed() = default;

  // Opens the device (or the file) and answers whether it may be used: at once or in a later
  // pump(). Asking again returns the same request.
  std::shared_ptr<CameraPermissionRequest> requestPermission();
  CameraPermission permission() const;

  // Pictures arrive only while playing, and only once the permission is granted.
  virtual void play() = 0;
  virtual void stop() = 0;
  virtual bool isPlaying() const = 0;

  // Called once a frame by the frame loop with the app time in seconds: takes over the newest
  // picture decoded meanwhile, answers a pending permission request, and times the sources that
  // run on the app clock.
  virtual void pump(double appTime) = 0;

  // Of the newest picture; 0 before the first.
  int width() const { return newest_ ? newest_->width : 0; }
  int height() const { return newest_ ? newest_->height : 0; }
  // Clockwise rotation, in degrees, of the picture as the camera delivers it.
  virtual int rotationAngle() const { return 0; }
  virtual bool verticallyMirrored() const { return false; }

  // The newest picture only; null before the first. Stays valid for whoever holds it.
  std::shared_ptr<const CameraFrame> newestFrame() const { return newest_; }

  // The source this feed reads, as given ("file:/tmp/show.avi"), for log lines.
  virtual std::string description() const = 0;

 protected:
  // Starts opening; call answerPermission() now or later.
  virtual void openForPermission() = 0;
  void answerPermission(CameraPermission answer);
  void setNewestFrame(std::shared_ptr<const CameraFrame> frame) { newest_ = std::move(frame); }

 private:
  std::shared_ptr<CameraPermissionRequest> request_;
  std::shared_ptr<const CameraFrame> newest_;
};

}  // namespace zv
