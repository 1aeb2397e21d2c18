#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/AudioPlayer.h"
#include "platform/audio/PlaybackClock.h"

namespace zv {

// A player that makes no sound: the position runs on the given clock (the world's, so a virtual
// clock drives it). For headless rehearsals and tests; it remembers the one-shots it was asked for.
class SilentAudioPlayer : public AudioPlayer {
 public:
  struct OneShot {
    std::filesystem::path file;
    double length;
    float volume;
    double at;  // time of the clock when asked
  };

  explicit SilentAudioPlayer(std::function<double()> now);

  bool openTrack(const std::filesystem::path& file) override;
  // A track of this length without a file (a rehearsal without the recording).
  void setTrackLength(double seconds);
  bool hasTrack() const override { return length_ > 0.0; }
  double trackLength() const override { return length_; }

  void play() override;
  void pause() override;
  void stop() override;
  bool isPlaying() const override;
  double position() const override;
  void setPosition(double seconds) override;
  void playOneShot(const AudioClip& clip, float volume) override;

  const std::vector<OneShot>& oneShots() const { return oneShots_; }

  // As a real player whose device went away: from now on the track stands still and nothing is
  // played. For tests of what the console then shows.
  void loseDevice();
  bool deviceLost() const override { return lost_; }

 private:
  // Reaching the end finishes the track as a stop does.
  void finishIfAtEnd() const;

  std::function<double()> now_;
  mutable PlaybackClock clock_;
  double length_ = 0.0;
  std::vector<OneShot> oneShots_;
  bool lost_ = false;
};

}  // namespace zv
