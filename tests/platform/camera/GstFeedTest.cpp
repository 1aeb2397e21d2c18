/*
 * Plays real files and device paths through the camera feeds and checks the pictures, permission
 * answers and log warnings that come out. Test pictures are QR codes written as PNG, which
 * GStreamer pipelines turn into a video or a JPEG, so decoding a frame tells which picture it was.
 * A feed is asked for permission first, then played. Nearly all waiting goes through pumpUntil,
 * which pumps the feed and tests a condition in turn.
 */
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "engine/Log.h"
#include "platform/camera/CameraSource.h"
#include "platform/camera/GstCameraFeed.h"
#include "platform/camera/ScratchFolder.h"
#include "platform/qr/QrDecoder.h"
#include "platform/qr/QrPicture.h"

namespace zv {
namespace {

using Clock = std::chrono::steady_clock;

// Runs a GStreamer pipeline to its end; false (with the reason) when it fails.
::testing::AssertionResult runPipeline(const std::string& launch) {
  // Calls after the first do nothing, so each run can make sure of it.
  gst_init(nullptr, nullptr);
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(launch.c_str(), &error);
  // The parser can report an error and still hand back a partly built pipeline, so both are
  // released here.
  if (error) {
    std::string text = error->message;
    g_error_free(error);
    if (pipeline) gst_object_unref(pipeline);
    return ::testing::AssertionFailure() << text;
  }
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  // Messages of other kinds are dropped while waiting. After 20 s without an end or an error the
  // result is null, which counts as a failure.
  GstMessage* end = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND,
                                               static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  const bool finished = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
  if (end) gst_message_unref(end);
  gst_object_unref(bus);
  // GStreamer wants an element back in the NULL state before its last reference goes. This also
  // makes filesink close its file.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  // The shift binds tighter than the conditional, so the text is added to the failure only.
  return finished ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "pipeline failed: " << launch;
}

// Pumps the feed in real time until done() holds or the time is up.
template <typename Done>
bool pumpUntil(CameraFeed& feed, Done done, double seconds = 10.0) {
  // Real time, because the pipelines run on threads of their own; pump(0.0) moves no feed time
  // forward.
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < deadline) {
    feed.pump(0.0);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

class GstFeedTest : public ::testing::Test {
 protected:
  test::ScratchFolder folder{"gst-feed"};

  // A 0.6 s MJPEG video: codes 1, 2, 3, each for 0.2 s.
  std::filesystem::path makeVideo() {
    // Numbers the pictures without a gap, as multifilesrc reads them: code 1 gives shot0 and
    // shot1, code 2 shot2 and shot3, code 3 shot4 and shot5. At 10 pictures a second, two copies
    // last 0.2 s.
    for (int code = 1; code <= 3; ++code)
      for (int copy = 0; copy < 2; ++copy)
        writeQrPng(std::to_string(code), folder / ("shot" + std::to_string((code - 1) * 2 + copy) + ".png"), 6);
    const auto video = folder / "codes.avi";
    EXPECT_TRUE(runPipeline("multifilesrc location=" + (folder / "shot%d.png").string() +
                            " index=0 stop-index=5 caps=image/png,framerate=10/1 ! pngdec ! videoconvert ! "
                            "jpegenc ! avimux ! filesink location=" + video.string()));
    return video;
  }
};

TEST_F(GstFeedTest, AVideoFilePlaysItsPicturesInOrderAndLoops) {
  const auto video = makeVideo();
  auto feed = makeCameraFeed("file:" + video.string());
  auto request = feed->requestPermission();
  ASSERT_TRUE(pumpUntil(*feed, [&] { return request->isDone(); }));
  ASSERT_TRUE(request->granted());
  EXPECT_EQ(feed->newestFrame(), nullptr) << "no picture before play";
  feed->play();
  EXPECT_TRUE(feed->isPlaying());

  std::vector<std::string> seen;
  std::uint64_t lastSequence = 0;
  bool ordered = true;
  // A picture someone holds stays as it was while the feed goes on.
  std::shared_ptr<const CameraFrame> held;
  CameraFrame heldCopy;
  const bool looped = pumpUntil(*feed, [&] {
    const auto frame = feed->newestFrame();
    // Keeps the first picture twice, as the shared frame and as a copy by value, to compare the
    // two once the feed has moved on.
    if (frame && !held) {
      held = frame;
      heldCopy = *frame;
    }
    // The same sequence number means that the picture was already looked at, so it is not decoded
    // again.
    if (!frame || frame->sequence == lastSequence) return false;
    ordered = ordered && frame->sequence > lastSequence;
    lastSequence = frame->sequence;
    const std::string code = QrDecoder().decode(*frame).value_or("none");
    // Repeats of a code are folded into one entry: 1, 1, 2, 2, 3, 3, 1 becomes 1, 2, 3, 1, which
    // has four entries with the first one twice and ends the wait. With code 2 skipped, 1, 3, 1 is
    // too short and the wait goes on. A picture that cannot be decoded enters as "none".
    if (seen.empty() || seen.back() != code) seen.push_back(code);
    // Until the first code came back: on a loaded machine a whole picture may be skipped.
    return seen.size() >= 4 && std::count(seen.begin(), seen.end(), seen.front()) >= 2;
  });
  ASSERT_TRUE(looped) << "saw " << ::testing::PrintToString(seen);
  EXPECT_TRUE(ordered);
  // Pictures may be skipped (only the newest is kept), but never out of order.
  const std::vector<std::string> cycle = {"1", "2", "3"};
  for (std::size_t i = 1; i < seen.size(); ++i) {
    const auto previous = std::find(cycle.begin(), cycle.end(), seen[i - 1]);
    ASSERT_NE(previous, cycle.end()) << seen[i - 1];
    EXPECT_NE(seen[i], *previous);
  }
  EXPECT_NE(std::find(seen.begin() + 1, seen.end(), seen.front()), seen.end()) << "came back to the start";
  // The smallest QR code is 21 modules wide, with a margin of 4 on each side. At 6 pixels a module
  // that makes 174 pixels.
  EXPECT_EQ(feed->width(), (21 + 8) * 6);
  EXPECT_EQ(feed->height(), (21 + 8) * 6);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->sequence, heldCopy.sequence);
  EXPECT_TRUE(held->rgba == heldCopy.rgba) << "a held picture was written over";
}

TEST_F(GstFeedTest, AStillPictureIsShownAndStaysWithoutBeingDecodedAgain) {
  writeQrPng("44", folder / "card.png", 5);
  ASSERT_TRUE(runPipeline("filesrc location=" + (folder / "card.png").string() +
                          " ! pngdec ! videoconvert ! jpegenc ! filesink location=" + (folder / "card.jpg").string()));
  for (const auto* name : {"card.png", "card.jpg"}) {
    ScopedLogCapture log;
    auto feed = GstCameraFeed::forFile(folder / name);
    auto request = feed->requestPermission();
    ASSERT_TRUE(pumpUntil(*feed, [&] { return request->isDone(); })) << name;
    ASSERT_TRUE(request->granted()) << name;
    feed->play();
    ASSERT_TRUE(pumpUntil(*feed, [&] { return feed->newestFrame() != nullptr; })) << name;
    EXPECT_EQ(QrDecoder().decode(*feed->newestFrame()), "44") << name;
    // The condition never holds, so this simply pumps for half a second, time in which a second
    // decode or a loop would show in the checks below.
    pumpUntil(*feed, [] { return false; }, 0.5);
    EXPECT_EQ(feed->picturesDecoded(), 1u) << name;
    EXPECT_EQ(log->count(LogLevel::Warning), 0u) << name << ": a still is not looped";
    EXPECT_EQ(QrDecoder().decode(*feed->newestFrame()), "44") << name;
  }
}

TEST_F(GstFeedTest, AMissingOrUndecodableFileIsARefusedPermissionSayingWhy) {
  std::ofstream(folder / "notes.txt") << "plain text, no picture in it\n";
  // Each path comes with a piece of text that the warning must hold. A folder is expected to be
  // answered like a missing file.
  const std::vector<std::pair<std::filesystem::path, std::string>> cases = {
      {folder / "missing.avi", "no such file"}, {folder / "notes.txt", "file:"}, {folder.path(), "no such file"}};
  for (const auto& [path, why] : cases) {
    ScopedLogCapture log;
    auto feed = makeCameraFeed("file:" + path.string());
    auto request = feed->requestPermission();
    ASSERT_TRUE(pumpUntil(*feed, [&] { return request->isDone(); })) << path;
    EXPECT_EQ(request->answer(), CameraPermission::Refused) << path;
    EXPECT_TRUE(log->contains(LogLevel::Warning, "permission refused")) << path;
    EXPECT_TRUE(log->contains(LogLevel::Warning, why)) << path;
    // Playing after a refusal must do no harm and bring no picture.
    feed->play();
    feed->pump(0.0);
    EXPECT_EQ(feed->newestFrame(), nullptr);
  }
}

// No camera at all is told apart from a refused one: the user cannot allow what is not there.
TEST(V4l2Feed, NoCaptureDeviceIsNoCameraSayingSo) {
  // Whichever /dev/video devices this machine has, these are none.
  const std::vector<std::string> sources = {"v4l2:/dev/null", "v4l2:/dev/no-such-camera"};
  for (const auto& source : sources) {
    ScopedLogCapture log;
    auto feed = makeCameraFeed(source);
    auto request = feed->requestPermission();
    // Checked without a single pump: the answer must be there as soon as requestPermission
    // returns.
    ASSERT_TRUE(request->isDone()) << source;
    EXPECT_EQ(request->answer(), CameraPermission::Unavailable) << source;
    EXPECT_TRUE(log->contains(LogLevel::Warning, "no camera: no camera device")) << source;
  }
}

TEST(V4l2Feed, TheDefaultCameraIsNoCameraWhenThereIsNone) {
  std::error_code error;
  bool anyDevice = false;
  // With the error code, a /dev that cannot be opened gives an empty listing instead of an
  // exception. The rfind at position 0 is a prefix test, so video0 counts and myvideo does not.
  for (const auto& entry : std::filesystem::directory_iterator("/dev", error))
    anyDevice = anyDevice || entry.path().filename().string().rfind("video", 0) == 0;
  if (anyDevice) GTEST_SKIP() << "this machine has a /dev/video device";
  ScopedLogCapture log;
  auto feed = makeCameraFeed("v4l2");
  EXPECT_EQ(feed->requestPermission()->answer(), CameraPermission::Unavailable);
  EXPECT_TRUE(log->contains(LogLevel::Warning, "no camera: no camera device (no /dev/video device)"));
}

TEST(V4l2Feed, ADeviceThisUserMayNotOpenIsAccessDenied) {
  // Permission bits do not stop root, so the device could be opened and there would be no denial
  // to see.
  if (::geteuid() == 0) GTEST_SKIP() << "root opens any file";
  test::ScratchFolder folder("v4l2-denied");
  const auto device = folder / "video0";
  std::ofstream(device) << "";
  // The file exists but nobody may read or write it, which must be told apart from a missing
  // device: Refused, not Unavailable. It has to come after the file is created.
  std::filesystem::permissions(device, std::filesystem::perms::none);
  ScopedLogCapture log;
  auto feed = makeCameraFeed("v4l2:" + device.string());
  EXPECT_EQ(feed->requestPermission()->answer(), CameraPermission::Refused);
  EXPECT_TRUE(log->contains(LogLevel::Warning, "access denied"));
}

}  // namespace
}  // namespace zv
