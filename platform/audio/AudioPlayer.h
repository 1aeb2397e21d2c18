#pragma once
#include <filesystem>

namespace zv {

class AudioClip;

// Plays the show's one track (play, pause, stop, position) and one-shot clips over it.
// A world holds one as a service.
class AudioPlayer {
 public:
  virtual ~AudioPlayer() = default;

  // Replaces the show track; false, with a logged error, when the file cannot be opened.
  virtual bool openTrack(const std::filesystem::path& file) = 0;
  virtual bool hasTrack() const = 0;
  // Seconds; 0 without a track.
  virtual double trackLength() const = 0;

  // Starts or resumes at the current position.
  virtual void play() = 0;
  // Holds the position.
  virtual void pause() = 0;
  // Halts and rewinds to the start.
  virtual void stop() = 0;
  virtual bool isPlaying() const = 0;

  // Seconds into the track. Seeks are kept within 0 and the track's length.
  virtual double position() const = 0;
  virtual void setPosition(double seconds) = 0;

  // Plays clip once, independent of the track. Volume 1 is the clip as recorded; above 1 amplifies.
  virtual void playOneShot(const AudioClip& clip, float volume) = 0;

  // True once the sound device has gone away (unplugged, its sound server gone): nothing is heard
  // any more and the track stands still.
  virtual bool deviceLost() const { return false; }
};

}  // namespace zv
