/*
 * Acts out a track on a clock alone. No timer marks the end: finishIfAtEnd() looks for it when the
 * state is asked for, on play() and after a seek, so a clock that jumps past the end is noticed at
 * the next such call.
 */
#include "platform/audio/SilentAudioPlayer.h"

#include <algorithm>

#include "engine/Log.h"
#include "platform/audio/AudioClip.h"

namespace zv {

// now_ is declared before clock_, so the copy is made before now is moved away.
SilentAudioPlayer::SilentAudioPlayer(std::function<double()> now) : now_(now), clock_(std::move(now)) {}

// The file is checked before stop(), so a failed open leaves the earlier track and its position
// alone.
bool SilentAudioPlayer::openTrack(const std::filesystem::path& file) {
  auto clip = AudioClip::fromFile(file);
  if (!clip) {
    Log::error("Show track " + file.string() + " cannot be opened");
    return false;
  }
  stop();
  length_ = clip->length();
  return true;
}

void SilentAudioPlayer::setTrackLength(double seconds) {
  stop();
  length_ = std::max(0.0, seconds);
}

void SilentAudioPlayer::play() {
  if (!hasTrack() || lost_) return;
  clock_.start();
  finishIfAtEnd();
}

void SilentAudioPlayer::pause() { clock_.hold(); }

void SilentAudioPlayer::stop() {
  clock_.hold();
  clock_.seek(0.0);
}

bool SilentAudioPlayer::isPlaying() const {
  finishIfAtEnd();
  return clock_.running();
}

double SilentAudioPlayer::position() const {
  finishIfAtEnd();
  return clock_.position();
}

void SilentAudioPlayer::setPosition(double seconds) {
  clock_.seek(std::clamp(seconds, 0.0, length_));
  finishIfAtEnd();
}

// A running 10 second track at 10.0 or later is held and set to 0. A held clock is skipped, so a
// paused track can stand at its very end.
void SilentAudioPlayer::finishIfAtEnd() const {
  if (clock_.running() && clock_.position() >= length_) {
    clock_.hold();
    clock_.seek(0.0);
  }
}

void SilentAudioPlayer::loseDevice() {
  clock_.hold();
  lost_ = true;
}

void SilentAudioPlayer::playOneShot(const AudioClip& clip, float volume) {
  if (lost_) return;
  oneShots_.push_back({clip.file(), clip.length(), volume, now_()});
}

}  // namespace zv
