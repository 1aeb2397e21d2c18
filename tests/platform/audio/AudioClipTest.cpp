/*
 * Audio clips are loaded by key through an AssetStore, and their length, file and loudness are
 * checked. Tests that need a particular file, or none, use a store on a temporary folder; those
 * about the authored clips use the default store. A missing clip and an unreadable one both give
 * nothing, but only the second is worth a warning.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>
#include <unistd.h>

#include "ToneFile.h"
#include "engine/AssetStore.h"
#include "engine/Log.h"
#include "platform/audio/AudioClip.h"

namespace zv {
namespace {

class AudioClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time out of each other's
    // folder.
    root = std::filesystem::temp_directory_path() /
           ("zv-clip-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root / "CluesAudio");
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  std::filesystem::path root;
};

TEST_F(AudioClipTest, LengthComesFromTheFile) {
  // 33075 frames at 22050 per second are 1.5 s.
  test::writeTone(root / "CluesAudio" / "7.wav", 22050, 33075);
  AssetStore store(root);
  auto clip = store.load<AudioClip>("CluesAudio/7");
  ASSERT_TRUE(clip);
  EXPECT_DOUBLE_EQ(clip->length(), 1.5);
  EXPECT_EQ(clip->file().filename(), "7.wav");
}

TEST_F(AudioClipTest, AuthoredOggClipsHaveTheirLength) {
  AssetStore store;  // the project's assets
  auto jingle = store.load<AudioClip>("Audio/Jingle");
  auto clue = store.load<AudioClip>("CluesAudio/7");
  ASSERT_TRUE(jingle);
  ASSERT_TRUE(clue);
  EXPECT_GT(jingle->length(), 0.5);
  EXPECT_LT(jingle->length(), 3.0);  // the sequence plays the clue audio 3 s after the jingle
  EXPECT_GT(clue->length(), 0.5);
}

// The console plays clue audio at gain 2.0: twice the recorded peak must stay below full scale,
// or the mixer clamps it.
TEST_F(AudioClipTest, AuthoredClueAudioStaysBelowFullScaleAtGainTwo) {
  AssetStore store;
  int clips = 0;
  for (int n = 1; n <= 44; ++n) {
    auto clue = store.load<AudioClip>("CluesAudio/" + std::to_string(n));
    // A missing clip does not stop the loop, so the others are still measured; the count at the
    // end then fails.
    if (!clue) continue;
    ++clips;
    // libsndfile wants the format field zero when it opens a file for reading.
    SF_INFO info{};
    SNDFILE* sound = sf_open(clue->file().c_str(), SFM_READ, &info);
    ASSERT_TRUE(sound) << clue->file();
    // Samples of all channels are interleaved, so the buffer needs frames times channels, while
    // sf_readf_float counts in frames.
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(sound, samples.data(), info.frames);
    sf_close(sound);
    float peak = 0.0f;
    for (float v : samples) peak = std::max(peak, std::abs(v));
    // The bound is strict: a peak of 0.45 gives 0.9 and passes, 0.5 gives 1.0 and fails.
    EXPECT_LT(2.0f * peak, 1.0f) << clue->file() << " peaks at " << peak;
  }
  EXPECT_EQ(clips, 44);
}

TEST_F(AudioClipTest, MissingClipIsNoError) {
  ScopedLogCapture capture;
  AssetStore store(root);
  EXPECT_FALSE(store.load<AudioClip>("CluesAudio/99"));
  EXPECT_EQ(capture->count(LogLevel::Warning), 0u);
}

TEST_F(AudioClipTest, UnreadableFileIsRefusedWithAWarning) {
  std::ofstream(root / "CluesAudio" / "3.ogg") << "not a sound";
  ScopedLogCapture capture;
  AssetStore store(root);
  EXPECT_FALSE(store.load<AudioClip>("CluesAudio/3"));
  EXPECT_TRUE(capture->contains(LogLevel::Warning, "3.ogg"));
}

}  // namespace
}  // namespace zv
