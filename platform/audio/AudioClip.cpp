/*
 * Opens a sound file with libsndfile just long enough to read its header, so a clip carries a path
 * and a length in seconds but no samples. loadAsset() turns a store path into a file first and
 * then takes the same way.
 */
#include "platform/audio/AudioClip.h"

#include <sndfile.h>

#include "engine/AssetStore.h"
#include "engine/Log.h"

namespace zv {

std::shared_ptr<AudioClip> AudioClip::fromFile(const std::filesystem::path& file) {
  SF_INFO info{};
  SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
  if (!sound) {
    Log::warning("Audio file " + file.string() + " is unreadable: " + sf_strerror(nullptr));
    return nullptr;
  }
  sf_close(sound);
  // Guards the division below, where 88200 frames at 44100 Hz give 2.0 seconds.
  if (info.samplerate <= 0) {
    Log::warning("Audio file " + file.string() + " has no sample rate");
    return nullptr;
  }
  return std::make_shared<AudioClip>(file, static_cast<double>(info.frames) / info.samplerate);
}

std::shared_ptr<AudioClip> AudioClip::loadAsset(AssetStore& store, std::string_view path) {
  auto file = store.resolve(path, {".ogg", ".wav", ".flac"});
  if (!file) return nullptr;
  return fromFile(*file);
}

}  // namespace zv
