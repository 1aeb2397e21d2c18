#include "platform/camera/BrowserCameraFeed.h"

#include <emscripten.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "engine/Log.h"

namespace zv {
namespace {

std::map<std::uint32_t, BrowserCameraFeed*>& feeds() {
  static std::map<std::uint32_t, BrowserCameraFeed*> all;
  return all;
}
std::uint32_t nextFeed = 1;

// The rows a QR decoder reads a picture at (LuminancePicture::kReadRows, which lies above).
constexpr int kKeepRows = 540;

// Asks for the camera; ends in zv_camera_answered(feed, granted, why) on a later turn of the
// browser's event loop. The video element and its canvas stay in Module.zvCameras until closed.
EM_JS(void, zv_camera_open, (std::uint32_t feed, int width, int height), {
  const copyText = (text) => {
    const length = lengthBytesUTF8(text) + 1;
    const out = _malloc(length);
    stringToUTF8(text, out, length);
    return out;
  };
  Module.zvCameras = Module.zvCameras || {};
  if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) {
    setTimeout(() => _zv_camera_answered(feed, 0, copyText("no camera in this page (not a secure page?)")), 0);
    return;
  }
  navigator.mediaDevices.getUserMedia({audio: false, video: {facingMode: {ideal: "environment"},
                                                             width: {ideal: width}, height: {ideal: height}}})
    .then((stream) => {
      if (Module.zvCameras[feed] === null) {  // closed meanwhile
        stream.getTracks().forEach((track) => track.stop());
        return;
      }
      const video = document.createElement("video");
      video.muted = true;
      video.playsInline = true;
      video.srcObject = stream;
      video.play().catch(() => {});
      const canvas = document.createElement("canvas");
      const camera = {stream, video, canvas, context: canvas.getContext("2d", {willReadFrequently: true}),
                      frames: 0, taken: 0};
      // Counts the video's new pictures, so that a frame without one copies nothing.
      const count = () => { camera.frames++; if (video.requestVideoFrameCallback) video.requestVideoFrameCallback(count); };
      if (video.requestVideoFrameCallback) video.requestVideoFrameCallback(count);
      Module.zvCameras[feed] = camera;
      _zv_camera_answered(feed, 1, 0);
    })
    .catch((e) => _zv_camera_answered(feed, 0, copyText((e && e.name ? e.name + ": " : "") + (e && e.message ? e.message : e))));
});

// The size of a picture newer than the last one taken, as width * 65536 + height; 0 when none.
// Pictures are taken at the size the QR decoder reads (halved while they keep keepRows rows, as
// LuminancePicture does), and the browser scales each one apart from the frame loop
// (createImageBitmap): drawing a 1080p video picture into a canvas costs most of a frame.
EM_JS(int, zv_camera_poll, (std::uint32_t feed, int keepRows), {
  const camera = Module.zvCameras && Module.zvCameras[feed];
  if (!camera || camera.video.readyState < 2 || !camera.video.videoWidth) return 0;
  if (camera.bitmap) return camera.bitmap.width * 65536 + camera.bitmap.height;
  if (camera.scaling) return 0;
  const fresh = camera.video.requestVideoFrameCallback ? camera.frames !== camera.taken
                                                       : camera.video.currentTime !== camera.lastTime;
  if (!fresh) return 0;
  camera.taken = camera.frames;
  camera.lastTime = camera.video.currentTime;
  let width = camera.video.videoWidth;
  let height = camera.video.videoHeight;
  while (Math.min(width, height) / 2 >= keepRows) { width = Math.floor(width / 2); height = Math.floor(height / 2); }
  camera.scaling = true;
  createImageBitmap(camera.video, {resizeWidth: width, resizeHeight: height, resizeQuality: "low"})
    .then((bitmap) => { camera.scaling = false; if (Module.zvCameras[feed]) camera.bitmap = bitmap; else bitmap.close(); },
          () => { camera.scaling = false; });
  return 0;
});

// Copies the scaled picture (width x height RGBA) to pixels.
EM_JS(void, zv_camera_copy, (std::uint32_t feed, std::uint8_t* pixels, int width, int height), {
  const camera = Module.zvCameras[feed];
  if (camera.canvas.width !== width || camera.canvas.height !== height) {
    camera.canvas.width = width;
    camera.canvas.height = height;
  }
  camera.context.drawImage(camera.bitmap, 0, 0);
  camera.bitmap.close();
  camera.bitmap = null;
  HEAPU8.set(camera.context.getImageData(0, 0, width, height).data, pixels);
});

EM_JS(void, zv_camera_close, (std::uint32_t feed), {
  if (!Module.zvCameras) return;
  const camera = Module.zvCameras[feed];
  if (camera) camera.stream.getTracks().forEach((track) => track.stop());
  Module.zvCameras[feed] = null;
});

}  // namespace

BrowserCameraFeed::BrowserCameraFeed(int requestedWidth, int requestedHeight)
    : id_(nextFeed++), requestedWidth_(requestedWidth), requestedHeight_(requestedHeight) {
  feeds()[id_] = this;
}

BrowserCameraFeed::~BrowserCameraFeed() {
  feeds().erase(id_);
  zv_camera_close(id_);
}

void BrowserCameraFeed::openForPermission() { zv_camera_open(id_, requestedWidth_, requestedHeight_); }

void BrowserCameraFeed::onAnswered(bool granted, std::string why) {
  if (!granted) Log::warning("camera browser: permission refused: " + why);
  answer_ = granted ? CameraPermission::Granted : CameraPermission::Refused;
}

void BrowserCameraFeed::pump(double) {
  if (answer_ && permission() == CameraPermission::Pending) answerPermission(*answer_);
  if (!playing_ || permission() != CameraPermission::Granted) return;
  // A picture copied in one frame is handed over in the next: the copy and the reader's work
  // (showing and decoding it) then fall in different frames.
  if (copied_) {
    setNewestFrame(std::move(copied_));
    return;
  }
  const int size = zv_camera_poll(id_, kKeepRows);
  if (size <= 0) return;
  auto frame = std::make_shared<CameraFrame>();
  frame->width = size / 65536;
  frame->height = size % 65536;
  frame->rgba.resize(static_cast<std::size_t>(frame->width) * frame->height * 4);
  zv_camera_copy(id_, frame->rgba.data(), frame->width, frame->height);
  frame->sequence = ++sequence_;
  copied_ = std::move(frame);
}

}  // namespace zv

extern "C" EMSCRIPTEN_KEEPALIVE void zv_camera_answered(std::uint32_t feed, int granted, char* why) {
  std::string reason = why ? why : "";
  std::free(why);
  auto it = zv::feeds().find(feed);
  if (it != zv::feeds().end()) it->second->onAnswered(granted != 0, std::move(reason));
}
