/*
 * Puts the camera, motor and alert behind one world service. Callers reach it through of(), which
 * returns the installed device or installs a default one on the spot, so an explicit install has
 * to come before anything that should use it.
 */
#include "app/device/AppDevice.h"

#include <utility>

#include "engine/Log.h"
#include "engine/World.h"
#include "platform/camera/CameraFeed.h"
#include "platform/device/Vibrator.h"

namespace zv {

AppDevice::AppDevice(World& world, Setup setup) : world_(world), setup_(std::move(setup)) {
  // Filling in the factory here lets openCamera call it without a null test.
  if (!setup_.camera) setup_.camera = cameraFromSource(kDefaultCameraSource);
}

AppDevice& AppDevice::install(World& world, Setup setup) {
  // Components that only buzz find the motor as a service of its own.
  if (setup.vibrator) world.setService<Vibrator>(setup.vibrator);
  world.setService(std::make_shared<AppDevice>(world, std::move(setup)));
  return *world.service<AppDevice>();
}

AppDevice& AppDevice::of(World& world) {
  if (auto* device = world.service<AppDevice>()) return *device;
  return install(world, {});
}

AppDevice::CameraFactory AppDevice::cameraFromSource(std::string source, CameraOptions options) {
  return [source = std::move(source), options](int requestedWidth, int requestedHeight) {
    // Copied per call because the captures are const, and so that one feed's size does not carry
    // over to the next.
    CameraOptions asked = options;
    asked.requestedWidth = requestedWidth;
    asked.requestedHeight = requestedHeight;
    return makeCameraFeed(source, asked);
  };
}

std::unique_ptr<CameraFeed> AppDevice::openCamera(int requestedWidth, int requestedHeight) {
  return setup_.camera(requestedWidth, requestedHeight);
}

void AppDevice::vibrate() {
  Log::info("vibrate");
  if (setup_.vibrator) setup_.vibrator->vibrate();
}

void AppDevice::alert(std::string title, std::string message, std::string caption, NativeAlert::OnPressed onPressed) {
  NativeAlert::Show(world_, std::move(title), std::move(message), std::move(caption), std::move(onPressed));
}

}  // namespace zv
