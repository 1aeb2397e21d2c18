#pragma once
#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/Asset.h"

namespace zv {

class AssetStore;

// A sound file known by path and length; the player decides how to decode and play it.
// In the asset store at "CluesAudio/7", "Audio/Jingle" (.ogg, .wav or .flac).
class AudioClip : public Asset {
 public:
  AudioClip(std::filesystem::path file, double length) : file_(std::move(file)), length_(length) {}

  const std::filesystem::path& file() const { return file_; }
  // Seconds.
  double length() const { return length_; }

  // Null, with a warning, when the file cannot be read as audio.
  static std::shared_ptr<AudioClip> fromFile(const std::filesystem::path& file);
  // Null when there is no clip at path (no warning: a missing clip is allowed).
  static std::shared_ptr<AudioClip> loadAsset(AssetStore& store, std::string_view path);

 private:
  std::filesystem::path file_;
  double length_;
};

}  // namespace zv
