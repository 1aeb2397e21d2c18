/*
 * Fits out an existing World as one phone, in an order that matters: inputs that can be refused
 * are read first, then settings, HTTP client and device go in, then the scene that runs on them,
 * and last whatever acts on that scene.
 */
#include "PhoneSetup.h"

#include <stdexcept>

#include "app/input/InputScriptPlayer.h"
#include "app/input/SimulatedAudience.h"
#include "app/input/Taps.h"
#include "app/scene/CompanionScene.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "platform/camera/CameraSource.h"
#include "platform/http/HttpClient.h"
#include "server/Globals.h"
#include "shared/ServerData.h"
#include "shared/VotingFile.h"
#include "ui/EventSystem.h"

namespace zv {

std::filesystem::path PhoneSetup::dataFolder(const AppOptions& options) {
  std::filesystem::path dir = options.data ? *options.data : userDataDir("app");
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // The error_code overload does not throw, so both failures end in the one message below.
  if (ec || !std::filesystem::is_directory(dir)) {
    throw std::runtime_error("the data folder " + dir.string() + " cannot be made: " + ec.message());
  }
  return dir;
}

AppDevice::CameraFactory PhoneSetup::camera(const AppOptions& options) {
  CameraOptions camera;
  camera.frameTime = options.frameTime;
  // The feed is dropped at once; the factory gets the same source and options that were tried
  // here.
  makeCameraFeed(options.camera, camera);
  return AppDevice::cameraFromSource(options.camera, camera);
}

void PhoneSetup::build(World& world, const AppOptions& options, AppDevice::Setup device) {
  std::vector<InputAction> input;
  if (options.input) input = loadInputScript(*options.input);
  // The window run passes a camera it has already made; light phones pass none.
  if (!device.camera) device.camera = camera(options);
  const auto data = dataFolder(options);
  world.installService(std::make_shared<Settings>(data / "settings.json"));
  if (!world.service<HttpClient>()) HttpClient::installCurl(world);
  auto& events = EventSystem::of(world);
  events.setTargetSize(kLogicalWidth, kLogicalHeight);
  AppDevice::install(world, device);
  Log::info("Server " + Globals::SERVER_URL + ", camera " + options.camera + ", data " + data.string());

  auto state = std::make_shared<ServerData>(loadVotingFile(options.voting ? *options.voting : defaultVotingFile()));
  buildCompanionScene(world, {state, options.push});
  // Set after the scene is built, so that --fps has the last word.
  if (options.fps) world.setTargetFrameRate(*options.fps);
  if (!input.empty()) InputScriptPlayer::install(world, events, std::move(input));
  // --ack-alerts alone is enough: that member presses alert buttons but casts no votes.
  if (options.voter != SimulatedAudience::Voter::None || options.ackAlerts) {
    SimulatedAudience::install(world, events, {options.voter, options.ackAlerts, options.seed});
  }
}

}  // namespace zv
