// zevarinte-app: the companion app of the audience, in a window or headless (tests, rehearsals).
#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "engine/LogText.h"
#include "AppOptions.h"
#include "AppTimeLogSink.h"
#include "LightPhones.h"
#include "PhoneSetup.h"
#include "app/device/AppDevice.h"
#include "app/input/InputScriptPlayer.h"
#include "app/input/SimulatedAudience.h"
#include "app/input/Taps.h"
#include "app/scene/CompanionScene.h"
#include "engine/ClockLink.h"
#include "engine/FrameLoop.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "platform/camera/CameraFeed.h"
#include "platform/device/SdlHapticVibrator.h"
#include "platform/http/HttpClient.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/SdlEventPump.h"
#include "server/Globals.h"
#include "shared/ServerData.h"
#include "shared/VotingFile.h"
#include "ui/EventSystem.h"
#include "ui/UiRenderer.h"

namespace zv {
namespace {

volatile std::sig_atomic_t stopSignal = 0;
void onStopSignal(int) { stopSignal = 1; }

// Screenshots asked for with --screenshot-at, each taken after the first frame at or past its time,
// always of the whole logical screen (also when a window shows it smaller).
class Screenshots {
 public:
  Screenshots(World& world, std::vector<AppOptions::Screenshot> shots) : world_(world), shots_(std::move(shots)) {
    std::stable_sort(shots_.begin(), shots_.end(), [](auto& a, auto& b) { return a.time < b.time; });
  }
  void afterFrame() {
    while (next_ < shots_.size() && shots_[next_].time <= world_.time() + 1e-6) take(shots_[next_++]);
  }
  void reportMissed() const {
    for (std::size_t i = next_; i < shots_.size(); ++i) {
      Log::warning("Screenshot " + shots_[i].file.string() + " not taken: the run ended before its time");
    }
  }

 private:
  void take(const AppOptions::Screenshot& shot) {
    if (!renderer_) {
      renderer_ = std::make_unique<UiRenderer>(world_, SdlCanvas::offscreen(static_cast<int>(kLogicalWidth),
                                                                            static_cast<int>(kLogicalHeight)));
    }
    if (renderer_->hasCanvas() && renderer_->saveScreenshot(shot.file)) {
      Log::info("screenshot " + shot.file.string());
    } else {
      Log::error("Screenshot " + shot.file.string() + " cannot be written");
    }
  }

  World& world_;
  std::vector<AppOptions::Screenshot> shots_;
  std::size_t next_ = 0;
  std::unique_ptr<UiRenderer> renderer_;
};

std::shared_ptr<SdlCanvas> openWindow(const AppOptions& options) {
  std::shared_ptr<SdlCanvas> canvas = SdlCanvas::openWindow("Zevarinte", static_cast<int>(kLogicalWidth),
                                                            static_cast<int>(kLogicalHeight));
  if (!canvas) throw std::runtime_error("no window can be opened (use --headless without a display)");
  SDL_SetWindowSize(canvas->window(), options.windowWidth, options.windowHeight);
  if (options.windowAt) SDL_SetWindowPosition(canvas->window(), options.windowAt->first, options.windowAt->second);
  else SDL_SetWindowPosition(canvas->window(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  return canvas;
}

std::shared_ptr<Clock> clockFor(const AppOptions& options) {
  // Headless runs, windows asked to run at another pace, and phones on another program's clock
  // go by the virtual clock.
  if (options.followClock) return ClockLink::open(options.followClock->file)->followerClock();
  if (options.headless || options.timeScale) return std::make_shared<VirtualClock>();
  return std::make_shared<RealClock>();
}

// On another program's clock (the rehearsal's console): never past it, and each frame's time
// published in the phone's slot, so that the console does not run away from a slow phone.
void followClock(World& world, const AppOptions& options, FrameLoop::Options& loop) {
  if (!options.followClock) return;
  auto link = ClockLink::open(options.followClock->file);
  const int slot = options.followClock->slot;
  link->publish(slot, world.time());
  loop.holdUntil = [link] { return link->leader(); };
  loop.afterFrame = [link, slot, &world, after = std::move(loop.afterFrame)] {
    link->publish(slot, world.time());
    if (after) after();
  };
}

int run(const AppOptions& options) {
  if (options.help) {
    std::fputs(AppOptions::usage(), stdout);
    return 0;
  }
  if (options.server) {
    if (auto why = Globals::checkServerUrl(*options.server)) throw std::invalid_argument("--server: " + *why);
    Globals::SERVER_URL = *options.server;
  } else if (const char* fromEnvironment = std::getenv(std::string(Globals::kServerUrlVariable).c_str())) {
    // An unusable setting is refused, rather than quietly asking the default server instead.
    if (auto why = Globals::checkServerUrl(fromEnvironment)) {
      throw std::invalid_argument("$" + std::string(Globals::kServerUrlVariable) + ": " + *why);
    }
  }
  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);
  if (options.lightPhones) return runLightPhones(options, stopSignal);
  AppDevice::Setup device{PhoneSetup::camera(options), nullptr};

  // Removed only after the world is gone, so that its last words are stamped too.
  std::shared_ptr<LogSink> sink;
  struct SinkRemoval {
    std::shared_ptr<LogSink>& sink;
    ~SinkRemoval() {
      if (sink) Log::removeSink(sink);
      Log::setStderrEnabled(true);
    }
  } removal{sink};
  World world(clockFor(options));
  auto stamped = std::make_shared<AppTimeLogSink>();
  stamped->setTime(world.time());  // a phone started during the show stamps its first lines with its start
  sink = stamped;
  Log::addSink(sink);
  world.addFrameHook(FrameStage::Early, [&world, stamped] { stamped->setTime(world.time()); });
  Log::setStderrEnabled(false);

  if (!options.headless) {
    auto canvas = openWindow(options);
    UiRenderer::install(world, canvas);
    auto pump = std::make_shared<SdlEventPump>(canvas.get());
    EventSystem::of(world).setSource([pump] { return pump->poll(); });
    device.vibrator = std::make_shared<SdlHapticVibrator>();
  }
  PhoneSetup::build(world, options, device);

  Screenshots screenshots(world, options.screenshots);
  FrameLoop::Options loop;
  loop.timeScale = options.timeScale.value_or(1.0);
  loop.runFor = options.runFor;
  loop.afterFrame = [&] {
    screenshots.afterFrame();
    if (stopSignal) world.requestQuit();
  };
  followClock(world, options, loop);
  FrameLoop(world).run(loop);
  screenshots.reportMissed();
  Log::info("The app stops");
  return 0;
}

}  // namespace
}  // namespace zv

int main(int argc, char** argv) {
  try {
    return zv::run(zv::AppOptions::parse(std::vector<std::string>(argv + 1, argv + argc)));
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "zevarinte-app: %s\n%s", zv::oneLogLine(e.what()).c_str(), zv::AppOptions::usage());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zevarinte-app: %s\n", zv::oneLogLine(e.what()).c_str());
    return 1;
  }
}
