#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zv {

class CameraFeed;
class CameraPermissionRequest;
class RawImage;
class Texture;
class World;

// The camera of the vote modal while it waits for the seat's code: opened on the first update,
// shows its newest picture in `picture`, and hands back each new text decoded from it (a camera
// holding still is read once). Without a camera, or refused one, it reads nothing.
class SeatScanner {
 public:
  SeatScanner();
  ~SeatScanner();

  // One frame: pumps the camera, shows the picture, decodes it once.
  std::optional<std::string> update(World& world, RawImage* picture);
  void stop();
  bool cameraUsable() const;
  // No camera, or its use refused: no code will be read.
  bool cameraRefused() const;

 private:
  void open(World& world);
  void show(RawImage* picture);

  bool opened_ = false;
  std::unique_ptr<CameraFeed> camera_;
  std::shared_ptr<CameraPermissionRequest> permission_;
  std::shared_ptr<Texture> texture_;
  std::uint64_t shownSequence_ = 0;
  std::optional<std::uint64_t> decodedSequence_;
};

}  // namespace zv
