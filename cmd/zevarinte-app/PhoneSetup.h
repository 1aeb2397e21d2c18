#pragma once
#include <filesystem>
#include <memory>

#include "AppOptions.h"
#include "app/device/AppDevice.h"

namespace zv {

class World;

// The app of one phone in a world, as its command line asks: settings and image cache in its
// data folder, the HTTP client, the device, the companion scene at its frame rate, and the timed
// taps or the simulated member. The window run and the light phones (many worlds in one process,
// nothing drawn) both start a phone this way; the window adds its renderer and input before.
struct PhoneSetup {
  // The data folder (made when missing); throws std::runtime_error when it cannot be made.
  static std::filesystem::path dataFolder(const AppOptions& options);
  // The camera the options name; a bad source fails now, not when the camera opens.
  static AppDevice::CameraFactory camera(const AppOptions& options);
  // Everything but drawing and input; device.camera null: the options' camera.
  static void build(World& world, const AppOptions& options, AppDevice::Setup device);
};

}  // namespace zv
