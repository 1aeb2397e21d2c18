#include "HouseCommand.h"

#include <csignal>
#include <filesystem>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "HouseOptions.h"
#include "engine/Clock.h"
#include "engine/FrameLoop.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "house/HouseKeys.h"
#include "house/HouseScene.h"
#include "house/HouseScreen.h"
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

// The screen moves nothing faster than its tweens: half the app's rate is smooth enough on a
// projector and halves the cost of a rehearsal running it beside the show.
constexpr int kHeadlessFps = 30;

// Headless the log goes to standard output, each line stamped with the screen's clock, for the
// rehearsal and for whoever runs it.
class StampedLogSink : public LogSink {
 public:
  explicit StampedLogSink(const World& world) : world_(world) {}
  void write(const LogEntry& entry) override {
    std::printf("[%9.3f] %s%s\n", world_.time(),
                entry.level == LogLevel::Info ? "" : (std::string(toString(entry.level)) + ": ").c_str(),
                entry.message.c_str());
    std::fflush(stdout);
  }

 private:
  const World& world_;
};

// The stamped log for as long as the headless run lasts, however it ends.
struct StampedLog {
  explicit StampedLog(const World& world) : sink(std::make_shared<StampedLogSink>(world)) {
    Log::addSink(sink);
    Log::setStderrEnabled(false);
  }
  ~StampedLog() {
    Log::removeSink(sink);
    Log::setStderrEnabled(true);
  }
  StampedLog(const StampedLog&) = delete;
  StampedLog& operator=(const StampedLog&) = delete;
  std::shared_ptr<StampedLogSink> sink;
};

volatile std::sig_atomic_t stopAsked = 0;
void askToStop(int) { stopAsked = 1; }

FrameLoop::Options loopOptions(World& world, const HouseOptions& options) {
  std::signal(SIGINT, askToStop);
  std::signal(SIGTERM, askToStop);
  FrameLoop::Options loop;
  loop.runFor = options.runFor;
  loop.afterFrame = [&world] {
    if (stopAsked) world.requestQuit();
  };
  return loop;
}

// Transfers a little longer than the screen waits for its reads, so that those it gave up on do
// not pile up against a server that never answers.
void installHttp(World& world) {
  CurlTransport::Options curl;
  curl.requestLimit = std::chrono::milliseconds(2500);
  HttpClient::installCurl(world, curl);
}

// The server answers in real time: X times real time waits X times as long on the screen's clock.
double answerLimit(const World& world, const HouseOptions& options) {
  constexpr double kAnswerLimit = 2.0;
  if (!world.clock().isVirtual()) return kAnswerLimit;
  return options.timeScale > 0 ? kAnswerLimit * options.timeScale : 1e9;
}

HouseScreen& buildScene(World& world, const HouseOptions& options) {
  HouseSceneSetup setup;
  setup.serverData = std::make_shared<ServerData>(loadVotingFile(options.voting));
  setup.joinUrl = options.joinUrl.value_or(HouseOptions::joinUrlFor(Globals::SERVER_URL));
  setup.answerLimit = answerLimit(world, options);
  World::ConstructionScope scope(world);
  return buildHouseScene(world, setup);
}

// Every panel's last picture before it gives way, numbered in the order they were on show.
class PanelPictures {
 public:
  PanelPictures(std::filesystem::path folder, std::shared_ptr<UiRenderer> renderer)
      : folder_(std::move(folder)), renderer_(std::move(renderer)) {
    std::filesystem::create_directories(folder_);
  }
  void save(HouseStage::Panel panel) {
    char name[64];
    std::snprintf(name, sizeof name, "%03d-%s.png", ++count_, HouseScreen::panelName(panel));
    const auto file = folder_ / name;
    if (renderer_->saveScreenshot(file)) Log::info("House screen: picture " + file.string());
    else Log::error("House screen: picture " + file.string() + " cannot be written");
  }

 private:
  std::filesystem::path folder_;
  std::shared_ptr<UiRenderer> renderer_;
  int count_ = 0;
};

// Headless the picture is drawn only when one is due, not every frame.
void takeScreenshotsAsDue(World& world, std::shared_ptr<UiRenderer> renderer, std::vector<HouseOptions::Screenshot> shots) {
  auto pending = std::make_shared<std::vector<HouseOptions::Screenshot>>(std::move(shots));
  world.addFrameHook(FrameStage::Render, [&world, renderer, pending] {
    for (auto it = pending->begin(); it != pending->end();) {
      if (it->time > world.time() + 1e-9) {
        ++it;
        continue;
      }
      if (renderer->saveScreenshot(it->file)) Log::info("House screen: screenshot " + it->file.string());
      else Log::error("House screen: screenshot " + it->file.string() + " cannot be written");
      it = pending->erase(it);
    }
  });
}

int runHeadless(const HouseOptions& options) {
  World world;
  StampedLog log(world);
  world.setTargetFrameRate(kHeadlessFps);
  installHttp(world);
  std::shared_ptr<UiRenderer> renderer;
  if (!options.screenshots.empty() || options.panelPictures) {
    auto canvas = SdlCanvas::offscreen(options.width, options.height);
    if (!canvas) throw std::runtime_error("no offscreen canvas for the screenshots");
    renderer = std::make_shared<UiRenderer>(world, std::move(canvas));
    takeScreenshotsAsDue(world, renderer, options.screenshots);
  }
  HouseScreen& screen = buildScene(world, options);
  std::shared_ptr<PanelPictures> pictures;
  if (options.panelPictures) {
    pictures = std::make_shared<PanelPictures>(*options.panelPictures, renderer);
    screen.beforePanelChange = [pictures](HouseStage::Panel panel) { pictures->save(panel); };
  }
  auto loop = loopOptions(world, options);
  loop.timeScale = options.timeScale;
  FrameLoop(world).run(loop);
  if (pictures) pictures->save(screen.stage().panel());  // the one on show at the end
  return 0;
}

int runWindow(const HouseOptions& options) {
  World world(std::make_shared<RealClock>());
  installHttp(world);
  std::shared_ptr<SdlCanvas> canvas =
      SdlCanvas::openWindow("Zevarinte · schermo di sala", static_cast<int>(kHouseWidth), static_cast<int>(kHouseHeight));
  if (!canvas) throw std::runtime_error("no window can be opened (use --headless without a display)");
  canvas->setWindowSize(options.width, options.height);
  if (options.mode == HouseOptions::Mode::Fullscreen) canvas->setFullscreen(true);
  auto& renderer = UiRenderer::install(world, canvas);
  renderer.clearColor = Color::rgb(0, 0, 0);  // the letterbox bars, black on a projector
  auto& events = EventSystem::of(world);
  auto pump = std::make_shared<SdlEventPump>(canvas.get());
  events.setSource([pump] { return pump->poll(); });
  bindHouseKeys(world, events, *canvas);
  buildScene(world, options);
  FrameLoop(world).run(loopOptions(world, options));
  return 0;
}

}  // namespace

int runHouse(const std::vector<std::string>& args) {
  try {
    const auto options = HouseOptions::parse(args);
    if (options.help) {
      std::fputs(HouseOptions::usage(), stdout);
      return 0;
    }
    if (options.server) {
      if (auto why = Globals::checkServerUrl(*options.server)) throw std::invalid_argument("--server: " + *why);
      Globals::SERVER_URL = *options.server;
    }
    return options.mode == HouseOptions::Mode::Headless ? runHeadless(options) : runWindow(options);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "zevarinte house: %s\n%s", e.what(), HouseOptions::usage());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zevarinte house: %s\n", e.what());
    return 1;
  }
}

}  // namespace zv
