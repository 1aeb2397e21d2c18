#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/audio/AudioPlayer.h"
#include "platform/audio/PlaybackClock.h"

struct _Mix_Music;
struct Mix_Chunk;

namespace zv {

// The show's sound through SDL2_mixer: the track as mixer music, one-shots on mixer channels.
// The position is read from the decoder for formats that report it exactly (OGG, Opus); for the
// others it is kept from the audio clock: the samples the device has consumed while the track ran.
class MixerAudioPlayer : public AudioPlayer {
 public:
  struct Options {
    int frequency = 44100;
    int chunkSize = 1024;
    bool forceAudioClock = false;  // keep the position from the audio clock whatever the format
  };

  // Null, with a logged error, when no audio device can be opened.
  static std::unique_ptr<MixerAudioPlayer> create(const Options& options);
  static std::unique_ptr<MixerAudioPlayer> create() { return create(Options{}); }
  ~MixerAudioPlayer() override;
  MixerAudioPlayer(const MixerAudioPlayer&) = delete;
  MixerAudioPlayer& operator=(const MixerAudioPlayer&) = delete;

  bool openTrack(const std::filesystem::path& file) override;
  bool hasTrack() const override { return music_ != nullptr; }
  double trackLength() const override { return length_; }

  void play() override;
  void pause() override;
  void stop() override;
  bool isPlaying() const override;
  double position() const override;
  void setPosition(double seconds) override;
  void playOneShot(const AudioClip& clip, float volume) override;
  bool deviceLost() const override;

  // Whether the position comes from the decoder rather than the audio clock.
  bool readsDecoderPosition() const { return decoderPosition_; }

 private:
  explicit MixerAudioPlayer(const Options& options, int frequency, int bytesPerSecond, std::uint32_t device);
  void closeTrack();
  // Notices a track that played to its end: it then stands stopped at the start.
  void settle() const;
  double audioClockSeconds() const;
  Mix_Chunk* chunkFor(const AudioClip& clip);
  static void countSamples(void* self, std::uint8_t* stream, int length);

  Options options_;
  int bytesPerSecond_;
  std::uint32_t device_;  // SDL's id of the output device the mixer opened; 0 when unknown
  _Mix_Music* music_ = nullptr;
  double length_ = 0.0;
  bool decoderPosition_ = false;
  mutable bool started_ = false;  // handed to the mixer (playing or paused)
  mutable bool paused_ = false;
  mutable double pendingPosition_ = 0.0;  // where play() starts when not started
  mutable std::atomic<bool> counting_{false};
  std::atomic<std::uint64_t> consumedBytes_{0};
  mutable PlaybackClock audioClock_;
  std::map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace zv
