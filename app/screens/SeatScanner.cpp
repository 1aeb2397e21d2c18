/*
 * Reads texts from the device camera, one step for each call of update. The first call opens the
 * camera and asks for permission; later ones pump it, start it once permission is granted, show
 * the newest picture and decode it. Showing and decoding each remember the sequence number of the
 * last frame they handled, so a frame is not processed twice.
 */
#include "app/screens/SeatScanner.h"

#include <exception>

#include "app/device/AppDevice.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "platform/camera/CameraFeed.h"
#include "platform/qr/QrDecoder.h"
#include "platform/sdl/Texture.h"
#include "ui/RawImage.h"

namespace zv {

SeatScanner::SeatScanner() = default;
SeatScanner::~SeatScanner() { stop(); }

void SeatScanner::open(World& world) {
  // Set before the attempt, so a camera that failed to open is not tried again on the next update.
  opened_ = true;
  try {
    camera_ = AppDevice::of(world).openCamera(1920, 1080);
  } catch (const std::exception& failure) {
    Log::error(std::string("The camera cannot be opened for the seat's code: ") + failure.what());
  }
  if (camera_) permission_ = camera_->requestPermission();
}

bool SeatScanner::cameraUsable() const { return camera_ && permission_ && permission_->granted(); }

bool SeatScanner::cameraRefused() const {
  // An unanswered request is not a refusal, and neither is the time before the first update.
  return opened_ && (!camera_ || (permission_ && permission_->answer() != CameraPermission::Pending && !permission_->granted()));
}

void SeatScanner::stop() {
  if (camera_ && camera_->isPlaying()) camera_->stop();
}

std::optional<std::string> SeatScanner::update(World& world, RawImage* picture) {
  if (!opened_) open(world);
  if (!camera_) return std::nullopt;
  camera_->pump(world.time());  // the permission may come in a pump
  if (!cameraUsable()) return std::nullopt;
  if (!camera_->isPlaying()) camera_->play();
  show(picture);
  auto frame = camera_->newestFrame();
  if (!frame || decodedSequence_ == frame->sequence) return std::nullopt;
  // Noted before decoding, so a frame that makes the decoder throw is not tried again.
  decodedSequence_ = frame->sequence;
  try {
    return QrDecoder().decode(*frame);
  } catch (const std::exception& failure) {
    Log::warning(failure.what());
    return std::nullopt;
  }
}

void SeatScanner::show(RawImage* picture) {
  auto frame = camera_->newestFrame();
  if (!picture || !frame || frame->width <= 0 || frame->height <= 0) return;
  if (texture_ && frame->sequence == shownSequence_) return;
  // Four bytes a pixel: 1920 x 1080 needs 8294400. The texture calls below get a bare pointer, so
  // the length has to be checked here.
  if (frame->rgba.size() != static_cast<std::size_t>(frame->width) * frame->height * 4) return;
  if (!texture_ || texture_->width() != frame->width || texture_->height() != frame->height) {
    texture_ = Texture::fromPixels(frame->width, frame->height, frame->rgba.data());
  } else {
    texture_->setPixels(frame->rgba.data());
  }
  shownSequence_ = frame->sequence;
  picture->texture = texture_;
  picture->setEnabled(true);
}

}  // namespace zv
