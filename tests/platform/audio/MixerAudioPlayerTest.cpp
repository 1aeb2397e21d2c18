/*
 * The mixer player is run on a generated tone of six seconds, once for each way it can tell the
 * position: from the decoder or from the audio clock. The same tests of playing, pausing, seeking
 * and reaching the end must hold for all cases. As playback advances on its own, they wait with
 * eventually() or compare against wide bounds.
 */
#include <SDL_mixer.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "ToneFile.h"
#include "engine/AssetStore.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/MixerAudioPlayer.h"

namespace zv {
namespace {

using namespace std::chrono_literals;

// Waits for the audio thread, giving up after a generous deadline (never a timing assertion).
bool eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(5ms);
  }
  // One last look, in case the condition came true during the final sleep.
  return condition();
}

struct TrackCase {
  // Serves both as part of the track's file name and as the test's name suffix, where GoogleTest
  // does not accept hyphens or spaces.
  const char* name;
  const char* extension;
  bool forceAudioClock;
  bool decoderPosition;  // expected source of the position
};

class MixerAudioPlayerTest : public ::testing::TestWithParam<TrackCase> {
 protected:
  void SetUp() override {
    // The dummy driver needs no sound hardware. The last argument, 0, keeps a driver already
    // chosen in the environment. It must be set before the player opens the device.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // CTest runs each case in its own process, several at once: one file per process.
    track = std::filesystem::temp_directory_path() /
            ("zv-mixer-" + std::to_string(getpid()) + "-" + GetParam().name + GetParam().extension);
    test::writeTone(track, 22050, 22050 * 6);
    player = MixerAudioPlayer::create({.forceAudioClock = GetParam().forceAudioClock});
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->openTrack(track));
  }
  void TearDown() override {
    // The player goes first, so that it no longer uses the track when the file is deleted.
    player.reset();
    std::filesystem::remove(track);
  }
  std::filesystem::path track;
  std::unique_ptr<MixerAudioPlayer> player;
};

TEST_P(MixerAudioPlayerTest, OpensPausedAtTheStartWithItsLength) {
  EXPECT_EQ(player->readsDecoderPosition(), GetParam().decoderPosition);
  EXPECT_NEAR(player->trackLength(), 6.0, 0.01);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_DOUBLE_EQ(player->position(), 0.0);
  EXPECT_FALSE(player->deviceLost());  // the device it opened is found, and working
}

TEST_P(MixerAudioPlayerTest, PlayAdvancesPauseHoldsStopRewinds) {
  player->play();
  EXPECT_TRUE(player->isPlaying());
  ASSERT_TRUE(eventually([&] { return player->position() > 0.05; }));

  player->pause();
  EXPECT_FALSE(player->isPlaying());
  const double held = player->position();
  std::this_thread::sleep_for(100ms);
  // A player still running would have moved about 0.1 s, well beyond the tolerance.
  EXPECT_NEAR(player->position(), held, 0.03);

  player->stop();
  EXPECT_FALSE(player->isPlaying());
  EXPECT_DOUBLE_EQ(player->position(), 0.0);
}

TEST_P(MixerAudioPlayerTest, SeeksWhilePausedAndWhilePlaying) {
  player->setPosition(2.0);
  EXPECT_DOUBLE_EQ(player->position(), 2.0);
  player->play();
  EXPECT_GE(player->position(), 1.99);
  // The upper bound leaves a slow machine a second, yet still shows that playback began near 2.0
  // and not somewhere later.
  EXPECT_LT(player->position(), 3.0);

  player->setPosition(4.5);
  EXPECT_GE(player->position(), 4.49);
  EXPECT_LT(player->position(), 5.5);
  ASSERT_TRUE(eventually([&] { return player->position() > 4.6; }));
}

TEST_P(MixerAudioPlayerTest, PlayingToTheEndStopsAtTheStart) {
  // Only 0.2 s of the track remain, so the end comes long before eventually() gives up.
  player->setPosition(5.8);
  player->play();
  ASSERT_TRUE(eventually([&] { return !player->isPlaying(); }));
  EXPECT_DOUBLE_EQ(player->position(), 0.0);
}

TEST_P(MixerAudioPlayerTest, OneShotsPlayOverTheTrack) {
  AssetStore store;
  auto jingle = store.load<AudioClip>("Audio/Jingle");
  ASSERT_TRUE(jingle);
  player->play();
  player->playOneShot(*jingle, 2.0f);
  player->playOneShot(*jingle, 0.5f);
  // Mix_Playing(-1) counts the busy channels. Two means that the second one-shot did not replace
  // the first and that the track takes no channel, which is why it is checked separately.
  EXPECT_EQ(Mix_Playing(-1), 2);
  EXPECT_TRUE(player->isPlaying());
}

// Only an Ogg track without the forced clock is expected to read the decoder's position; forcing
// the clock, or a WAV track, leads to the audio clock.
INSTANTIATE_TEST_SUITE_P(PositionSources, MixerAudioPlayerTest,
                         ::testing::Values(TrackCase{"OggDecoder", ".ogg", false, true},
                                           TrackCase{"OggAudioClock", ".ogg", true, false},
                                           TrackCase{"WavAudioClock", ".wav", false, false}),
                         [](const ::testing::TestParamInfo<TrackCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zv
