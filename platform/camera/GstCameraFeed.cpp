/*
 * Runs a GStreamer pipeline for a file or a V4L2 device and passes its pictures between two
 * threads. The streaming thread enters through onNewSample(), which copies a picture into a pooled
 * frame and puts it in the Slot under its mutex. The frame loop's thread does everything else:
 * pump() first handles the bus messages, then takes the slot's picture. Opening checks the file or
 * device, builds the pipeline and starts it; the permission is answered there or, for a file still
 * decoding, by a later bus message. The Slot must outlive the pipeline's callbacks.
 */
#include "platform/camera/GstCameraFeed.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstring>
#include <fstream>
#include <mutex>

#include "engine/Log.h"
#include "platform/camera/V4l2Devices.h"

namespace zv {

// Shared by the two threads: mutex guards newest and sequence, sinceLoop is atomic, and pool needs
// no lock because one thread uses it.
struct GstCameraFeed::Slot {
  std::mutex mutex;
  std::shared_ptr<const CameraFrame> newest;  // not yet taken by pump()
  std::uint64_t sequence = 0;
  std::atomic<std::uint64_t> sinceLoop{0};  // pictures since the start or the last loop
  // Pictures to write into, streaming thread only: one that nobody else holds any more is reused,
  // which spares allocating (and the kernel zeroing) 8 MB for each 1080p picture.
  std::vector<std::shared_ptr<CameraFrame>> pool;

  // A use count of 1 means that only the pool holds the frame, so overwriting it disturbs no
  // reader. A reader that keeps a frame keeps it out of reuse. When all four are held, the frame
  // returned is outside the pool and is freed by its last holder.
  std::shared_ptr<CameraFrame> freeFrame() {
    for (auto& frame : pool)
      if (frame.use_count() == 1) {
        // Orders the last reader's release before the writes to come.
        std::atomic_thread_fence(std::memory_order_acquire);
        return frame;
      }
    if (pool.size() < kPoolSize) return pool.emplace_back(std::make_shared<CameraFrame>());
    return std::make_shared<CameraFrame>();
  }

  // The slot, the frame loop's newest and a decode under way: three in use at most, one to fill.
  static constexpr std::size_t kPoolSize = 4;
};

namespace {

// GStreamer is initialised on the first call only; later calls report the same result, a failure
// included.
bool initGstreamer(std::string& error) {
  static std::once_flag once;
  static std::string failure;
  std::call_once(once, [] {
    GError* gerror = nullptr;
    if (!gst_init_check(nullptr, nullptr, &gerror)) {
      failure = gerror ? gerror->message : "GStreamer could not be initialised";
      if (gerror) g_error_free(gerror);
    }
  });
  error = failure;
  return failure.empty();
}

// Copies the picture into frame, reusing its buffer when the size is unchanged. On false the frame
// was not filled and must not be published. Expects RGBA, which the appsink's caps ensure.
bool convert(GstSample* sample, CameraFrame& frame) {
  GstVideoInfo info;
  if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample))) return false;
  GstVideoFrame video;
  if (!gst_video_frame_map(&video, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) return false;
  frame.width = GST_VIDEO_FRAME_WIDTH(&video);
  frame.height = GST_VIDEO_FRAME_HEIGHT(&video);
  // Rows in GStreamer's buffer may be padded, while CameraFrame has no padding, so rows are copied
  // singly. At width 1920 a row is 7680 bytes, whatever the stride.
  const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * 4;
  const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&video, 0);
  const auto* pixels = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&video, 0));
  frame.rgba.resize(rowBytes * static_cast<std::size_t>(frame.height));
  for (int y = 0; y < frame.height; ++y)
    std::memcpy(frame.rgba.data() + rowBytes * y, pixels + static_cast<std::ptrdiff_t>(stride) * y, rowBytes);
  gst_video_frame_unmap(&video);
  return true;
}

// Runs on the streaming thread. The slow conversion happens before the lock is taken, so pump()
// waits only for a pointer swap. A picture that cannot be converted is skipped without using up a
// sequence number, and the stream goes on.
GstFlowReturn onNewSample(GstAppSink* sink, gpointer user) {
  auto* slot = static_cast<GstCameraFeed::Slot*>(user);
  GstSample* sample = gst_app_sink_pull_sample(sink);
  if (!sample) return GST_FLOW_OK;
  auto frame = slot->freeFrame();
  const bool converted = convert(sample, *frame);
  gst_sample_unref(sample);
  if (!converted) return GST_FLOW_OK;
  std::lock_guard lock(slot->mutex);
  frame->sequence = ++slot->sequence;
  // Replaces a picture that pump() has not taken yet; the replaced frame becomes free for reuse.
  slot->newest = std::move(frame);
  ++slot->sinceLoop;
  return GST_FLOW_OK;
}

// Only for error and warning messages. Both the error and the debug text belong to the caller
// after parsing and are freed here.
std::string messageText(GstMessage* message) {
  GError* error = nullptr;
  gchar* debug = nullptr;
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
    gst_message_parse_error(message, &error, &debug);
  else
    gst_message_parse_warning(message, &error, &debug);
  std::string text = error ? error->message : "unknown GStreamer failure";
  if (error) g_error_free(error);
  g_free(debug);
  return text;
}

// "rotate-90", "flip-rotate-180", ...: a flip is a vertical mirror turned by 180 degrees.
void readOrientation(const std::string& orientation, int& rotation, bool& mirrored) {
  // "rotate-90" gives 90 unmirrored; "flip-rotate-270" gives (270 + 180) % 360 = 90, mirrored.
  // Text without "rotate-" leaves rotation as it was.
  std::string turn = orientation;
  mirrored = turn.rfind("flip-", 0) == 0;
  if (mirrored) turn = turn.substr(5);
  if (turn.rfind("rotate-", 0) != 0) return;
  const int degrees = std::atoi(turn.c_str() + 7);
  rotation = mirrored ? (degrees + 180) % 360 : degrees % 360;
}

}  // namespace

std::unique_ptr<GstCameraFeed> GstCameraFeed::forFile(const std::filesystem::path& file) {
  return std::unique_ptr<GstCameraFeed>(new GstCameraFeed(Kind::File, "file:" + file.string(), file.string(), 0, 0));
}

std::unique_ptr<GstCameraFeed> GstCameraFeed::forV4l2(const std::string& device, int width, int height) {
  const std::string description = device.empty() ? "v4l2" : "v4l2:" + device;
  return std::unique_ptr<GstCameraFeed>(new GstCameraFeed(Kind::V4l2, description, device, width, height));
}

GstCameraFeed::GstCameraFeed(Kind kind, std::string description, std::string location, int width, int height)
    : kind_(kind),
      description_(std::move(description)),
      location_(std::move(location)),
      width_(width),
      height_(height),
      slot_(std::make_shared<Slot>()) {}

GstCameraFeed::~GstCameraFeed() {
  if (!pipeline_) return;
  // Joins the streaming threads, so the slot outlives every callback.
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  gst_object_unref(pipeline_);
}

std::uint64_t GstCameraFeed::picturesDecoded() const {
  std::lock_guard lock(slot_->mutex);
  return slot_->sequence;
}

// Gives up the pipeline and answers the request. pipeline_ becomes null, which ends the message
// loop in pump() when the refusal comes from there. An element must be in the NULL state before
// its last reference goes.
void GstCameraFeed::refuse(const std::string& why, CameraPermission answer) {
  Log::warning("camera " + description_ + ": " +
               (answer == CameraPermission::Unavailable ? "no camera: " : "permission refused: ") + why);
  if (pipeline_) {
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(pipeline_);
    pipeline_ = nullptr;
  }
  playing_ = false;
  answerPermission(answer);
}

// On failure pipeline_ is null and error holds the reason. The launch text must name its ends
// "source" and "sink", since they are looked up by those names.
bool GstCameraFeed::buildPipeline(const std::string& launch, std::string& error) {
  GError* gerror = nullptr;
  pipeline_ = gst_parse_launch(launch.c_str(), &gerror);
  // The parser can return a pipeline together with an error; that too counts as failure, and the
  // partial pipeline is released.
  if (gerror) {
    error = gerror->message;
    g_error_free(gerror);
    if (pipeline_) gst_object_unref(pipeline_);
    pipeline_ = nullptr;
    return false;
  }
  GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline_), "source");
  // Set as a property rather than written into the launch text, so spaces and quotes in a path
  // need no escaping.
  if (kind_ == Kind::File) g_object_set(source, "location", location_.c_str(), nullptr);
  if (kind_ == Kind::V4l2) g_object_set(source, "device", location_.c_str(), nullptr);
  gst_object_unref(source);

  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline_), "sink");
  GstCaps* rgba = gst_caps_from_string("video/x-raw,format=RGBA");
  // With one buffer and drop on, a slow reader loses old pictures instead of holding up the
  // pipeline. A file is synced to the clock to play at its own speed; a camera's pictures are
  // passed on as they come.
  g_object_set(sink, "caps", rgba, "drop", TRUE, "max-buffers", 1u, "sync", kind_ == Kind::File ? TRUE : FALSE,
               "emit-signals", FALSE, nullptr);
  gst_caps_unref(rgba);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = &onNewSample;
  // The callback gets a bare pointer that holds no reference; slot_ keeps the Slot alive until the
  // destructor has stopped the pipeline.
  gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, slot_.get(), nullptr);
  gst_object_unref(sink);
  return true;
}

std::string GstCameraFeed::launchText() const {
  if (kind_ == Kind::File)
    return "filesrc name=source ! decodebin ! videoconvert ! appsink name=sink";
  // The asked size first, raw or MJPEG (most webcams give full HD only as MJPEG), else anything.
  const std::string size = ",width=" + std::to_string(width_) + ",height=" + std::to_string(height_);
  return "v4l2src name=source ! capsfilter caps=\"video/x-raw" + size + ";image/jpeg" + size +
         ";video/x-raw;image/jpeg\" ! decodebin ! videoconvert ! appsink name=sink";
}

// Cheap checks come first so that the log names a plain reason, such as a missing file, instead of
// a pipeline error.
void GstCameraFeed::openForPermission() {
  std::string error;
  if (!initGstreamer(error)) return refuse(error);
  if (kind_ == Kind::File) {
    std::error_code fsError;
    if (!std::filesystem::is_regular_file(location_, fsError)) return refuse("no such file");
    if (!std::ifstream(location_)) return refuse("the file cannot be read");
  } else {
    const auto probe = findCaptureDevice(location_);
    if (probe.outcome == V4l2Probe::Outcome::AccessDenied) return refuse("access denied (" + probe.detail + ")");
    if (probe.outcome == V4l2Probe::Outcome::NoDevice) {
      return refuse("no camera device (" + probe.detail + ")", CameraPermission::Unavailable);
    }
    // An empty location becomes the device actually found, which buildPipeline() then sets on the
    // source.
    location_ = probe.device;
  }
  if (!buildPipeline(launchText(), error)) return refuse(error);
  // A file is granted once it has been decoded up to its first picture (see pump()); a camera as
  // soon as the device is open.
  const auto target = kind_ == Kind::File ? GST_STATE_PAUSED : GST_STATE_READY;
  const auto change = gst_element_set_state(pipeline_, target);
  if (change == GST_STATE_CHANGE_FAILURE) {
    // The bus holds the reason.
    pump(0.0);
    if (permission() == CameraPermission::Pending) refuse("the pipeline does not start");
    return;
  }
  // A file that is still decoding returns an asynchronous change and stays pending; ASYNC_DONE or
  // an error answers it in pump().
  if (kind_ == Kind::V4l2 || change == GST_STATE_CHANGE_SUCCESS || change == GST_STATE_CHANGE_NO_PREROLL) {
    Log::info("camera " + description_ + ": open");
    answerPermission(CameraPermission::Granted);
    prerolled_ = true;
  }
}

void GstCameraFeed::play() {
  playing_ = true;
  // Before the permission is granted only the wish is noted; for a file that is still opening,
  // handle() starts the pipeline later.
  if (pipeline_ && permission() == CameraPermission::Granted) gst_element_set_state(pipeline_, GST_STATE_PLAYING);
}

void GstCameraFeed::stop() {
  playing_ = false;
  if (pipeline_ && permission() == CameraPermission::Granted) gst_element_set_state(pipeline_, GST_STATE_PAUSED);
}

void GstCameraFeed::loopToStart() {
  // Reset before the seek, so that pictures of the new round are not wiped from the count.
  slot_->sinceLoop = 0;
  if (!gst_element_seek_simple(pipeline_, GST_FORMAT_TIME,
                               static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0))
    Log::warning("camera " + description_ + ": cannot loop to the start");
}

void GstCameraFeed::handle(GstMessage* message) {
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
      const std::string text = messageText(message);
      // While the request is pending an error is its answer. Afterwards the permission stays
      // granted, the feed just stops, and newestFrame() keeps the last picture.
      if (permission() == CameraPermission::Pending) return refuse(text);
      Log::warning("camera " + description_ + ": " + text);
      playing_ = false;
      gst_element_set_state(pipeline_, GST_STATE_NULL);
      return;
    }
    case GST_MESSAGE_WARNING:
      Log::warning("camera " + description_ + ": " + messageText(message));
      return;
    case GST_MESSAGE_ASYNC_DONE:
      if (permission() == CameraPermission::Pending) {
        Log::info("camera " + description_ + ": open");
        answerPermission(CameraPermission::Granted);
        // Carries out a play() that came before the answer.
        if (playing_) gst_element_set_state(pipeline_, GST_STATE_PLAYING);
      }
      prerolled_ = true;
      return;
    case GST_MESSAGE_EOS:
      // A still picture gives one picture and ends: it simply stays.
      if (slot_->sinceLoop > 1) loopToStart();
      return;
    case GST_MESSAGE_TAG: {
      GstTagList* tags = nullptr;
      // Parsing hands over a tag list of our own, freed below, and the string read from it is a
      // copy to free as well.
      gst_message_parse_tag(message, &tags);
      gchar* orientation = nullptr;
      if (gst_tag_list_get_string(tags, GST_TAG_IMAGE_ORIENTATION, &orientation)) {
        readOrientation(orientation, rotation_, mirrored_);
        g_free(orientation);
      }
      gst_tag_list_unref(tags);
      return;
    }
    default:
      return;
  }
}

void GstCameraFeed::pump(double) {
  if (!pipeline_) return;
  // The bus has its own reference here because handle() may release the pipeline while messages
  // are still being read.
  GstBus* bus = gst_element_get_bus(pipeline_);
  const auto types = static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_WARNING | GST_MESSAGE_ASYNC_DONE |
                                                 GST_MESSAGE_EOS | GST_MESSAGE_TAG);
  // Tested each round, since a refusal sets pipeline_ to null.
  while (pipeline_) {
    GstMessage* message = gst_bus_pop_filtered(bus, types);
    if (!message) break;
    handle(message);
    gst_message_unref(message);
  }
  gst_object_unref(bus);
  std::shared_ptr<const CameraFrame> newest;
  {
    std::lock_guard lock(slot_->mutex);
    newest = std::move(slot_->newest);
    slot_->newest.reset();
  }
  // A picture that arrives while stopped is taken out and dropped, so play() does not begin with a
  // stale one.
  if (newest && playing_) setNewestFrame(std::move(newest));
}

}  // namespace zv
