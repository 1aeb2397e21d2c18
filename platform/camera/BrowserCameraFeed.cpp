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
EM_JS(int, zv_camera_poll, (std::uint32_t feed), {
  const camera = Module.zvCameras && Module.zvCameras[feed];
  if (!camera || camera.video.readyState < 2 || !camera.video.videoWidth) return 0;
  if (camera.video.requestVideoFrameCallback) {
    if (camera.frames === camera.taken) return 0;
  } else if (camera.video.currentTime === camera.lastTime) {
    return 0;
  }
  return camera.video.videoWidth * 65536 + camera.video.videoHeight;
});

// Copies the video's current picture (width x height RGBA) to pixels.
EM_JS(void, zv_camera_copy, (std::uint32_t feed, std::uint8_t* pixels, int width, int height), {
  const camera = Module.zvCameras[feed];
  camera.taken = camera.frames;
  camera.lastTime = camera.video.currentTime;
  if (camera.canvas.width !== width || camera.canvas.height !== height) {
    camera.canvas.width = width;
    camera.canvas.height = height;
  }
  camera.context.drawImage(camera.video, 0, 0, width, height);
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
  const int size = zv_camera_poll(id_);
  if (size <= 0) return;
  auto frame = std::make_shared<CameraFrame>();
  frame->width = size / 65536;
  frame->height = size % 65536;
  frame->rgba.resize(static_cast<std::size_t>(frame->width) * frame->height * 4);
  zv_camera_copy(id_, frame->rgba.data(), frame->width, frame->height);
  frame->sequence = ++sequence_;
  setNewestFrame(std::move(frame));
}

}  // namespace zv

extern "C" EMSCRIPTEN_KEEPALIVE void zv_camera_answered(std::uint32_t feed, int granted, char* why) {
  std::string reason = why ? why : "";
  std::free(why);
  auto it = zv::feeds().find(feed);
  if (it != zv::feeds().end()) it->second->onAnswered(granted != 0, std::move(reason));
}
