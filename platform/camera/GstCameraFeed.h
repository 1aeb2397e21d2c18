#pragma once
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "platform/camera/CameraFeed.h"

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

namespace zv {

// A camera read through a GStreamer pipeline ending in an RGBA appsink that keeps one buffer. The
// sink's streaming thread converts each picture and leaves it in a one-picture slot; pump() takes
// the newest one over on the frame loop's thread and also reads the pipeline's bus there, so no
// GLib main loop is needed.
class GstCameraFeed : public CameraFeed {
 public:
  // A video or a still picture, looping (a still simply stays).
  static std::unique_ptr<GstCameraFeed> forFile(const std::filesystem::path& file);
  // A V4L2 capture device; empty device: the first one in /dev that can capture video.
  static std::unique_ptr<GstCameraFeed> forV4l2(const std::string& device, int width, int height);
  ~GstCameraFeed() override;

  void play() override;
  void stop() override;
  bool isPlaying() const override { return playing_; }
  void pump(double appTime) override;
  std::string description() const override { return description_; }
  int rotationAngle() const override { return rotation_; }
  bool verticallyMirrored() const override { return mirrored_; }

  // Pictures converted by the streaming thread so far (some are replaced before pump() sees them).
  std::uint64_t picturesDecoded() const;

  struct Slot;

 protected:
  void openForPermission() override;

 private:
  enum class Kind { File, V4l2 };
  GstCameraFeed(Kind kind, std::string description, std::string location, int width, int height);
  bool buildPipeline(const std::string& launch, std::string& error);
  void refuse(const std::string& why, CameraPermission answer = CameraPermission::Refused);
  void handle(GstMessage* message);
  void loopToStart();
  std::string launchText() const;

  Kind kind_;
  std::string description_;
  std::string location_;  // file path or device ("" = first)
  int width_;
  int height_;
  GstElement* pipeline_ = nullptr;
  std::shared_ptr<Slot> slot_;
  bool playing_ = false;
  bool prerolled_ = false;
  int rotation_ = 0;
  bool mirrored_ = false;
};

}  // namespace zv
