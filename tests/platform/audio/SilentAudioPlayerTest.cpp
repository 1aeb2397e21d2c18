/*
 * Checks a player that makes no sound but keeps a track position as if it did. The fixture gives
 * the player a clock that reads the member now, so a test moves time by assigning to now and never
 * has to wait. The track is set to 100 s without a file; the last test opens a generated WAV file
 * instead.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "ToneFile.h"
#include "engine/Log.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/SilentAudioPlayer.h"

namespace zv {
namespace {

class SilentAudioPlayerTest : public ::testing::Test {
 protected:
  // The lambda reads now at each call, so later assignments reach the player. now is declared
  // before player and so is set before the player is built.
  SilentAudioPlayerTest() : player([this] { return now; }) { player.setTrackLength(100.0); }
  double now = 0.0;
  SilentAudioPlayer player;
};

TEST_F(SilentAudioPlayerTest, PositionRunsOnTheClockOnlyWhilePlaying) {
  EXPECT_FALSE(player.isPlaying());
  now = 5.0;
  EXPECT_DOUBLE_EQ(player.position(), 0.0);
  player.play();
  now = 7.5;
  EXPECT_TRUE(player.isPlaying());
  EXPECT_DOUBLE_EQ(player.position(), 2.5);
  player.pause();
  now = 20.0;
  EXPECT_FALSE(player.isPlaying());
  EXPECT_DOUBLE_EQ(player.position(), 2.5);
  player.play();
  // Paused time is not counted: 2.5 s from before the pause plus 21 - 20 = 1 s gives 3.5.
  now = 21.0;
  EXPECT_DOUBLE_EQ(player.position(), 3.5);
}

TEST_F(SilentAudioPlayerTest, StopRewindsAndHalts) {
  player.play();
  now = 30.0;
  player.stop();
  now = 31.0;
  EXPECT_FALSE(player.isPlaying());
  EXPECT_DOUBLE_EQ(player.position(), 0.0);
}

TEST_F(SilentAudioPlayerTest, SeeksStayWithinTheTrack) {
  struct Case {
    double asked;
    double expected;
  };
  // Seeks are clamped to 0 and the 100 s track length, so -5 becomes 0 and 250 becomes 100.
  for (auto [asked, expected] : {Case{40.0, 40.0}, Case{-5.0, 0.0}, Case{250.0, 100.0}}) {
    player.setPosition(asked);
    EXPECT_DOUBLE_EQ(player.position(), expected) << "asked " << asked;
  }
}

TEST_F(SilentAudioPlayerTest, SeekWhilePlayingGoesOnFromThere) {
  player.play();
  now = 10.0;
  player.setPosition(60.0);
  now = 12.0;
  EXPECT_DOUBLE_EQ(player.position(), 62.0);
}

TEST_F(SilentAudioPlayerTest, PlayingToTheEndFinishesLikeAStop) {
  player.setPosition(99.0);
  player.play();
  // 99 + 1.5 passes the 100 s end. No update call comes between, so the queries themselves must
  // show the finish.
  now = 1.5;
  EXPECT_FALSE(player.isPlaying());
  EXPECT_DOUBLE_EQ(player.position(), 0.0);
}

TEST_F(SilentAudioPlayerTest, WithoutATrackNothingPlays) {
  SilentAudioPlayer empty([this] { return now; });
  empty.play();
  now = 3.0;
  EXPECT_FALSE(empty.isPlaying());
  EXPECT_DOUBLE_EQ(empty.position(), 0.0);
}

TEST_F(SilentAudioPlayerTest, OneShotsAreRemembered) {
  AudioClip clip("CluesAudio/7.ogg", 2.25);
  now = 4.0;
  player.playOneShot(clip, 2.0f);
  ASSERT_EQ(player.oneShots().size(), 1u);
  EXPECT_EQ(player.oneShots()[0].file, "CluesAudio/7.ogg");
  EXPECT_DOUBLE_EQ(player.oneShots()[0].length, 2.25);
  EXPECT_FLOAT_EQ(player.oneShots()[0].volume, 2.0f);
  EXPECT_DOUBLE_EQ(player.oneShots()[0].at, 4.0);
}

TEST_F(SilentAudioPlayerTest, OpenTrackTakesTheFileLength) {
  auto file = std::filesystem::temp_directory_path() / ("zv-silent-track-" + std::to_string(getpid()) + ".wav");
  // 24000 frames at 8000 per second make 3 s.
  test::writeTone(file, 8000, 8000 * 3);
  EXPECT_TRUE(player.openTrack(file));
  EXPECT_DOUBLE_EQ(player.trackLength(), 3.0);
  std::filesystem::remove(file);
  // Starts after the successful open, so the error found below comes from opening the removed
  // file.
  ScopedLogCapture capture;
  EXPECT_FALSE(player.openTrack(file));
  EXPECT_TRUE(capture->contains(LogLevel::Error, "cannot be opened"));
}

}  // namespace
}  // namespace zv
