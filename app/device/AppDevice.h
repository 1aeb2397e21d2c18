#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/alert/NativeAlert.h"
#include "platform/camera/CameraSource.h"

namespace zv {

class CameraFeed;
class Vibrator;
class World;

// The device as the app's screens reach it: the camera named on the command line, the vibration
// motor and the native alert. One per world (a world service); tests install doubles.
class AppDevice {
 public:
  // Makes a camera feed asking for the given picture size.
  using CameraFactory = std::function<std::unique_ptr<CameraFeed>(int requestedWidth, int requestedHeight)>;

  struct Setup {
    CameraFactory camera;                // null: the default camera source
    std::shared_ptr<Vibrator> vibrator;  // null: the log line only
  };

  // Installs (or replaces) the world's device.
  static AppDevice& install(World& world, Setup setup);
  // The world's device; one with the default camera and no vibrator when none was installed.
  static AppDevice& of(World& world);
  // A factory for a --camera text (v4l2[:DEVICE], file:PATH, frames:DIR, script:FILE, denied).
  static CameraFactory cameraFromSource(std::string source, CameraOptions options = {});

  explicit AppDevice(World& world, Setup setup);

  // A new feed of the configured camera; throws std::invalid_argument for a bad source.
  std::unique_ptr<CameraFeed> openCamera(int requestedWidth = 1920, int requestedHeight = 1080);
  // Logs "vibrate", then buzzes.
  void vibrate();
  // The native one-button alert (queued behind one that shows).
  void alert(std::string title, std::string message, std::string caption, NativeAlert::OnPressed onPressed);

  Vibrator* vibrator() const { return setup_.vibrator.get(); }

 private:
  World& world_;
  Setup setup_;
};

}  // namespace zv
