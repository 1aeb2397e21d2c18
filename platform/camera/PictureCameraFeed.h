#pragma once
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/camera/CameraFeed.h"

namespace zv {

// A camera that shows pictures from files on the app clock, for rehearsals, tests and headless
// runs. Either a looping slide show (each picture held frameTime, counted from the first pump
// after play()) or a script of shots at given app times.
class PictureCameraFeed : public CameraFeed {
 public:
  struct Shot {
    double from = 0.0;  // app seconds
    std::filesystem::path picture;
  };

  // The PNG/JPEG pictures of dir in name order. Throws std::invalid_argument when dir is not a
  // folder or holds none, or frameTime is not positive.
  static std::unique_ptr<PictureCameraFeed> fromFolder(const std::filesystem::path& dir, double frameTime);
  // Lines "T PATH" (PATH relative to the script's folder; blank lines and lines starting with #
  // are skipped). Throws std::invalid_argument, naming the line, when the file cannot be read or a
  // line is malformed.
  static std::unique_ptr<PictureCameraFeed> fromScript(const std::filesystem::path& file);

  void play() override { playing_ = true; }
  void stop() override;
  bool isPlaying() const override { return playing_; }
  void pump(double appTime) override;
  std::string description() const override { return description_; }

  const std::vector<Shot>& shots() const { return shots_; }

 protected:
  void openForPermission() override;

 private:
  PictureCameraFeed(std::string description, std::vector<Shot> shots, std::optional<double> loopFrameTime);
  std::optional<std::size_t> shotAt(double appTime) const;
  std::shared_ptr<const CameraFrame> load(std::size_t shot);

  std::string description_;
  std::vector<Shot> shots_;
  std::optional<double> loopFrameTime_;
  bool playing_ = false;
  std::optional<double> playStart_;
  std::optional<std::size_t> shown_;
  std::uint64_t sequence_ = 0;
  // Decoded pictures by shot, while they fit in the budget.
  std::map<std::size_t, std::shared_ptr<const CameraFrame>> decoded_;
  std::size_t decodedBytes_ = 0;
};

}  // namespace zv
