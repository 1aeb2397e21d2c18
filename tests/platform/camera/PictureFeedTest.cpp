/*
 * Checks the feeds that show prepared pictures, either a folder played in a loop or a script of
 * times and file names, and the errors for bad source texts. Each picture is a QR code, so a test
 * reads back which one is showing by decoding the newest frame. Time is whatever the test passes
 * to pump(), so the timings are exact and nothing waits. A feed needs permission and play() before
 * pump() brings pictures.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Log.h"
#include "platform/camera/CameraSource.h"
#include "platform/camera/PictureCameraFeed.h"
#include "platform/camera/ScratchFolder.h"
#include "platform/qr/QrDecoder.h"
#include "platform/qr/QrPicture.h"

namespace zv {
namespace {

// The code shown by the feed's newest picture; "" for no picture.
std::string shownCode(const CameraFeed& feed) {
  const auto frame = feed.newestFrame();
  if (!frame) return "";
  // "no code" keeps a picture that cannot be read apart from the "" of no picture at all.
  return QrDecoder().decode(*frame).value_or("no code");
}

class PictureFeedTest : public ::testing::Test {
 protected:
  test::ScratchFolder folder{"picture-feed"};

  // The stream is a temporary, closed at the end of the statement, so the text is on disk before a
  // feed reads it.
  void writeScript(const std::string& text) { std::ofstream(folder / "shots.txt") << text; }
};

TEST_F(PictureFeedTest, FramesShowsThePicturesInNameOrderEachForTheFrameTimeAndLoops) {
  // Written out of name order, one with an upper-case extension and beside a text file, so the
  // feed has to sort and filter for itself.
  writeQrPng("2", folder / "b.png", 4);
  writeQrPng("1", folder / "a.PNG", 4);
  writeQrPng("3", folder / "c.png", 4);
  std::ofstream(folder / "notes.txt") << "not a picture";
  auto feed = makeCameraFeed("frames:" + folder.path().string(), CameraOptions{.frameTime = 0.1});
  auto request = feed->requestPermission();
  ASSERT_TRUE(request->isDone());
  EXPECT_TRUE(request->granted());

  feed->pump(5.0);
  EXPECT_EQ(feed->newestFrame(), nullptr) << "nothing before play";
  feed->play();
  // Timed from the first frame after play; boundaries land on the virtual clock's 1/60 s steps.
  const std::vector<std::pair<double, std::string>> expected = {
      {10.0, "1"}, {10.0 + 5.0 / 60, "1"}, {10.0 + 6.0 / 60, "2"}, {10.2, "3"}, {10.3, "1"}, {10.75, "2"}};
  std::uint64_t lastSequence = 0;
  // With 0.1 s a picture, 5/60 s is still in the first and 6/60 s starts the second. At 10.75 the
  // seventh change is past, and 7 mod 3 = 1 picks the second picture again.
  for (const auto& [time, code] : expected) {
    feed->pump(time);
    EXPECT_EQ(shownCode(*feed), code) << "at " << time;
    EXPECT_GE(feed->newestFrame()->sequence, lastSequence);
    lastSequence = feed->newestFrame()->sequence;
  }
  // The pumps show 1, 1, 2, 3, 1, 2. The second pump holds the same picture, which leaves five
  // numbers.
  EXPECT_EQ(lastSequence, 5u) << "a new sequence number for each picture change, none while one is held";
  EXPECT_EQ(feed->width(), (21 + 8) * 4);

  feed->stop();
  feed->pump(11.0);
  EXPECT_EQ(shownCode(*feed), "2") << "a stopped feed keeps its last picture";
  feed->play();
  // The time of this first pump after play() becomes the new start, so the time that passed while
  // stopped does not count.
  feed->pump(20.0);
  EXPECT_EQ(shownCode(*feed), "1") << "playing again starts from the first picture";
}

TEST_F(PictureFeedTest, ScriptShowsEachPictureFromItsTimeOn) {
  writeQrPng("7", folder / "seven.png", 4);
  writeQrPng("25", folder / "twentyfive.png", 4);
  // The script mixes a comment, a blank line, a name relative to the script's folder and an
  // absolute path.
  writeScript("# rehearsal\n0.5 seven.png\n\n2 " + (folder / "twentyfive.png").string() + "\n");
  auto feed = makeCameraFeed("script:" + (folder / "shots.txt").string());
  ASSERT_TRUE(feed->requestPermission()->granted());
  feed->play();
  const std::vector<std::pair<double, std::string>> expected = {
      {0.0, ""}, {0.49, ""}, {0.5, "7"}, {1.99, "7"}, {2.0, "25"}, {100.0, "25"}};
  for (const auto& [time, code] : expected) {
    feed->pump(time);
    EXPECT_EQ(shownCode(*feed), code) << "at " << time;
  }
}

TEST_F(PictureFeedTest, APictureThatCannotBeDecodedKeepsThePreviousOneAndIsLogged) {
  writeQrPng("7", folder / "a.png", 4);
  std::ofstream(folder / "b.png") << "not a png";
  auto feed = makeCameraFeed("frames:" + folder.path().string(), CameraOptions{.frameTime = 1.0});
  feed->requestPermission();
  feed->play();
  ScopedLogCapture log;
  feed->pump(0.0);
  // One frame time on, b.png is due. It fails to decode, so a.png has to stay.
  feed->pump(1.0);
  EXPECT_EQ(shownCode(*feed), "7");
  EXPECT_TRUE(log->contains(LogLevel::Warning, "b.png"));
}

TEST_F(PictureFeedTest, MalformedScriptsNameTheLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"x a.png\n", "line 1"},          {"1.0\n", "line 1"},       {"1 a.png\n0.5 b.png\n", "line 2"},
      {"-1 a.png\n", "line 1"},         {"# only a comment\n", "no lines"}, {"nan a.png\n", "line 1"},
  };
  for (const auto& [text, named] : cases) {
    writeScript(text);
    try {
      makeCameraFeed("script:" + (folder / "shots.txt").string());
      ADD_FAILURE() << "accepted: " << text;
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(named), std::string::npos) << error.what();
    }
  }
}

TEST(CameraSource, BadSourceTextsAreClearErrors) {
  // "Denied" is here because source names are case-sensitive, and /etc/hostname because it is a
  // file where a folder is needed.
  const std::vector<std::string> sources = {"",          "camera",     "file:",   "frames:",        "script:",
                                            "v4l2:",     "Denied",     "video:x", "frames:/no/such/folder",
                                            "script:/no/such/file", "frames:/etc/hostname"};
  for (const auto& source : sources) {
    try {
      makeCameraFeed(source);
      ADD_FAILURE() << "accepted: \"" << source << "\"";
    } catch (const std::invalid_argument& error) {
      EXPECT_FALSE(std::string(error.what()).empty());
    }
  }
}

TEST(CameraSource, AnEmptyFolderAndABadFrameTimeAreErrors) {
  test::ScratchFolder empty("empty-frames");
  EXPECT_THROW(makeCameraFeed("frames:" + empty.path().string()), std::invalid_argument);
  // With a picture in the folder, the zero frame time is the remaining reason to throw.
  writeQrPng("1", empty / "a.png", 2);
  EXPECT_THROW(makeCameraFeed("frames:" + empty.path().string(), CameraOptions{.frameTime = 0.0}), std::invalid_argument);
}

TEST(CameraSource, DeniedRefusesAtOnce) {
  auto feed = makeCameraFeed("denied");
  EXPECT_EQ(feed->permission(), CameraPermission::Pending);
  bool answered = false;
  auto request = feed->requestPermission();
  // The request is already answered, so the callback has to run at once, inside whenDone().
  request->whenDone([&] { answered = true; });
  EXPECT_TRUE(answered);
  EXPECT_EQ(request->answer(), CameraPermission::Refused);
  EXPECT_EQ(feed->permission(), CameraPermission::Refused);
  EXPECT_EQ(feed->requestPermission(), request) << "asking again gives the same answer";
  feed->play();
  feed->pump(1.0);
  EXPECT_EQ(feed->newestFrame(), nullptr);
  EXPECT_EQ(feed->width(), 0);
}

}  // namespace
}  // namespace zv
