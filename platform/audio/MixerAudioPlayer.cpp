/*
 * Runs a track and one-shots through SDL_mixer and keeps the track's state beside it. The
 * constructor hooks countSamples() into the mixer, which adds up bytes on the audio thread while
 * counting_ is set, and the playback clock turns that sum into a position. Except for stop(), the
 * transport methods first call settle() to notice a track that ran out, then change started_,
 * paused_, counting_ and the clock together. One-shots are decoded once, cached by path and freed
 * in the destructor.
 */
#include "platform/audio/MixerAudioPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>

#include "engine/Log.h"
#include "platform/audio/AudioClip.h"

namespace zv {
namespace {

constexpr int kChannels = 16;

// SDL_mixer's own volume stops at the recorded level; louder one-shots go through this gain.
std::array<std::atomic<float>, kChannels> channelGain{};

// Called by the mixer with one channel's buffer. length is in bytes, so length / 2 counts the
// 16-bit samples of both sides. With gain 2 a sample of 20000 becomes 40000 and is clamped to
// 32767, where a plain cast would not keep it in range.
void applyGain(int channel, void* stream, int length, void*) {
  if (channel < 0 || channel >= kChannels) return;
  const float gain = channelGain[channel].load();
  auto* samples = static_cast<Sint16*>(stream);
  for (int i = 0; i < length / 2; ++i) {
    samples[i] = static_cast<Sint16>(std::clamp(samples[i] * gain, -32768.0f, 32767.0f));
  }
}

int bytesPerSample(Uint16 format) { return SDL_AUDIO_BITSIZE(format) / 8; }

// Formats whose decoder reports the position heard. SDL_mixer 2.6 also answers for WAV (in whole
// seconds after a seek, and the length before playing) and FLAC (ahead by its read buffer).
bool readsExactPosition(Mix_MusicType type) { return type == MUS_OGG || type == MUS_OPUS; }

// SDL_mixer keeps the id of the device it opened to itself. It is the one output device open
// (ids of opened devices start at 2; 1 is the legacy SDL_OpenAudio one).
SDL_AudioDeviceID openedDevice() {
  for (SDL_AudioDeviceID id = 1; id < 64; ++id) {
    if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) return id;
  }
  // With 0 as the id, deviceLost() answers false for good.
  return 0;
}

}  // namespace

std::unique_ptr<MixerAudioPlayer> MixerAudioPlayer::create(const Options& options) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
    Log::error(std::string("Audio cannot start: ") + SDL_GetError());
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG | MIX_INIT_FLAC);
  if (Mix_OpenAudio(options.frequency, AUDIO_S16SYS, 2, options.chunkSize) < 0) {
    Log::error(std::string("No audio device can be opened: ") + Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // The device may run at another rate or channel count than asked for, so the byte rate comes
  // from the mixer's own figures: 44100 Hz * 2 channels * 2 bytes are 176400 bytes a second.
  int frequency = 0;
  int channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  Mix_AllocateChannels(kChannels);
  return std::unique_ptr<MixerAudioPlayer>(
      new MixerAudioPlayer(options, frequency, frequency * channels * bytesPerSample(format), openedDevice()));
}

// Both the clock's lambda and the post-mix hook hold this, so the object has to stay at one
// address for its whole life.
MixerAudioPlayer::MixerAudioPlayer(const Options& options, int frequency, int bytesPerSecond, std::uint32_t device)
    : options_(options),
      bytesPerSecond_(bytesPerSecond > 0 ? bytesPerSecond : frequency * 4),
      device_(device),
      audioClock_([this] { return audioClockSeconds(); }) {
  Mix_SetPostMix(&MixerAudioPlayer::countSamples, this);
}

// The hook goes first, so that the audio thread no longer calls into this object. Channels are
// halted before their chunks are freed, and the device is closed once the music and the chunks are
// gone.
MixerAudioPlayer::~MixerAudioPlayer() {
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltChannel(-1);
  closeTrack();
  for (auto& [file, chunk] : chunks_) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudioPlayer::deviceLost() const {
  // A device that goes away is disabled by SDL and reads as stopped from then on.
  return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
}

// Runs on the audio thread after each mixed buffer, whether or not the track sounds in it, which
// is why counting_ decides what is track time. A buffer of 1024 frames in 16-bit stereo adds 4096
// bytes.
void MixerAudioPlayer::countSamples(void* self, std::uint8_t*, int length) {
  auto* player = static_cast<MixerAudioPlayer*>(self);
  if (player->counting_.load()) player->consumedBytes_ += static_cast<std::uint64_t>(length);
}

// The sum is not reset for a new track or a seek, as the clock works with differences. It grows a
// buffer at a time, so at 44100 Hz and 1024 frames the position moves in steps of about 23 ms.
double MixerAudioPlayer::audioClockSeconds() const {
  return static_cast<double>(consumedBytes_.load()) / bytesPerSecond_;
}

// The music is halted before it is freed, and clearing the pointer makes hasTrack() false.
void MixerAudioPlayer::closeTrack() {
  stop();
  if (music_) Mix_FreeMusic(music_);
  music_ = nullptr;
  length_ = 0.0;
}

// The old track is closed before the new one is tried, so a failed open leaves the player without
// a track.
bool MixerAudioPlayer::openTrack(const std::filesystem::path& file) {
  closeTrack();
  music_ = Mix_LoadMUS(file.c_str());
  if (!music_) {
    Log::error("Show track " + file.string() + " cannot be opened: " + Mix_GetError());
    return false;
  }
  length_ = Mix_MusicDuration(music_);
  // A negative duration means the mixer cannot tell. The length then comes from the file's header,
  // or stays 0, and setPosition() would clamp every seek to 0.
  if (length_ < 0.0) {
    auto clip = AudioClip::fromFile(file);
    length_ = clip ? clip->length() : 0.0;
  }
  decoderPosition_ = !options_.forceAudioClock && readsExactPosition(Mix_GetMusicType(music_)) &&
                     Mix_GetMusicPosition(music_) >= 0.0;
  if (!decoderPosition_) Log::info("Position of " + file.string() + " kept from the audio clock");
  return true;
}

// A track has run out when it was started, is not paused and the mixer no longer plays it. The
// method is const and its fields mutable because isPlaying() and position() have to notice the end
// too.
void MixerAudioPlayer::settle() const {
  if (started_ && !paused_ && !Mix_PlayingMusic()) {
    started_ = false;
    pendingPosition_ = 0.0;
    counting_ = false;
    audioClock_.hold();
    audioClock_.seek(0.0);
  }
}

void MixerAudioPlayer::play() {
  settle();
  if (!music_) return;
  if (!started_) {
    // This call is used because it takes a start position; 1 plays the track once and 0 is the
    // length of the fade.
    if (Mix_FadeInMusicPos(music_, 1, 0, pendingPosition_) < 0) {
      Log::error(std::string("Show track cannot play: ") + Mix_GetError());
      return;
    }
    started_ = true;
    audioClock_.seek(pendingPosition_);
  } else if (paused_) {
    Mix_ResumeMusic();
  } else {
    return;
  }
  paused_ = false;
  counting_ = true;
  audioClock_.start();
}

void MixerAudioPlayer::pause() {
  settle();
  if (!started_ || paused_) return;
  Mix_PauseMusic();
  paused_ = true;
  counting_ = false;
  audioClock_.hold();
}

void MixerAudioPlayer::stop() {
  Mix_HaltMusic();
  started_ = false;
  paused_ = false;
  pendingPosition_ = 0.0;
  counting_ = false;
  audioClock_.hold();
  audioClock_.seek(0.0);
}

bool MixerAudioPlayer::isPlaying() const {
  settle();
  return started_ && !paused_;
}

// Before a start the answer is the place play() would begin at. The clock is kept up to date for
// decoder-read tracks as well, so it can step in when the decoder gives a negative position.
double MixerAudioPlayer::position() const {
  settle();
  if (!started_) return pendingPosition_;
  if (decoderPosition_) {
    const double decoded = Mix_GetMusicPosition(music_);
    if (decoded >= 0.0) return decoded;
  }
  return audioClock_.position();
}

void MixerAudioPlayer::setPosition(double seconds) {
  settle();
  // In a track of 200 seconds, 250 becomes 200 and -5 becomes 0.
  seconds = std::clamp(seconds, 0.0, length_);
  audioClock_.seek(seconds);
  if (!started_) {
    pendingPosition_ = seconds;
    return;
  }
  if (Mix_SetMusicPosition(seconds) < 0) {
    Log::warning(std::string("Show track cannot seek: ") + Mix_GetError());
  }
}

// The map owns the chunk and keeps it until the destructor, so a repeated sound is not decoded
// again. A failed load is not stored and is tried, with its warning, at each request.
Mix_Chunk* MixerAudioPlayer::chunkFor(const AudioClip& clip) {
  auto key = clip.file().string();
  if (auto it = chunks_.find(key); it != chunks_.end()) return it->second;
  Mix_Chunk* chunk = Mix_LoadWAV(key.c_str());
  if (!chunk) {
    Log::warning("Sound " + key + " cannot be played: " + Mix_GetError());
    return nullptr;
  }
  chunks_[key] = chunk;
  return chunk;
}

void MixerAudioPlayer::playOneShot(const AudioClip& clip, float volume) {
  Mix_Chunk* chunk = chunkFor(clip);
  if (!chunk) return;
  // Volume and gain are set on the free channel before it starts, so no sample plays unadjusted.
  const int channel = Mix_GroupAvailable(-1);
  if (channel < 0) {
    Log::warning("No free channel for " + clip.file().string());
    return;
  }
  // Drops any gain an earlier, louder clip left on this channel, so that it cannot act on this
  // one.
  Mix_UnregisterAllEffects(channel);
  volume = std::max(0.0f, volume);
  // The mixer takes the part up to 1 and the effect the rest: 0.5 gives 64 of 128 and no effect,
  // 2.5 gives 128 and a gain of 2.5.
  Mix_Volume(channel, static_cast<int>(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
  if (volume > 1.0f && channel < kChannels) {
    channelGain[channel] = volume;
    Mix_RegisterEffect(channel, applyGain, nullptr, nullptr);
  }
  if (Mix_PlayChannel(channel, chunk, 0) < 0) {
    Log::warning("Sound " + clip.file().string() + " cannot be played: " + Mix_GetError());
  }
}

}  // namespace zv
