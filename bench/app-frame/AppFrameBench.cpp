// The companion app's frame loop while the investigation screen scans a 1080p camera: the camera's
// GStreamer file source plays an MJPEG video of seeded camera-like pictures (bench/qr) at 30 fps in
// real time, and the loop runs at 60 fps on the real clock. Each iteration is one frame; the time
// is what the frame cost (the wait for the next frame is not counted).
// Run on two cores:  taskset -c 0,1 build/bench/app-frame/app_frame_bench
// render: 0 no drawing, 1 drawing offscreen, 2 drawing with the canvas's fast rectangles off (as before).
// Counters: median_ms, p99_ms, max_ms per frame; over_budget = share of frames above 1/60 s;
// pictures = new camera pictures the screen received; judged = codes judged (scanning pauses after
// each one for 2.5 or 3.5 s, as the screen does).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/GameScreens.h"
#include "app/ScreenManager.h"
#include "app/device/AppDevice.h"
#include "app/screens/InvestigationScreen.h"
#include "app/screens/InvestigationScreenTemplate.h"
#include "app/screens/SceneAssets.h"
#include "bench/qr/CameraShots.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "platform/camera/CameraFeed.h"
#include "platform/qr/QrPicture.h"
#include "platform/sdl/SdlCanvas.h"
#include "shared/ServerData.h"
#include "ui/Canvas.h"
#include "ui/UiRenderer.h"

namespace zv::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kFrameBudget = 1.0 / 60.0;
constexpr int kFrames = 600;  // ten seconds at 60 fps
constexpr int kShots = 45;    // a second and a half of video, looping

// Counts judged codes from the log.
class JudgmentCounter : public LogSink {
 public:
  void write(const LogEntry& entry) override {
    if (entry.message.rfind("code \"", 0) == 0) ++judged;
  }
  int judged = 0;
};

// An MJPEG video of camera-like pictures, made once per kind in a temporary folder and reused.
fs::path makeVideo(const std::string& name, double withoutCodeShare) {
  const fs::path dir = fs::temp_directory_path() / ("zv-app-frame-bench-" + name);
  const fs::path video = dir / "camera.avi";
  if (fs::exists(video)) return video;
  fs::create_directories(dir);
  CameraShotOptions options;
  options.withoutCodeShare = withoutCodeShare;
  const auto shots = makeCameraShots(20261224, kShots, options);
  for (std::size_t i = 0; i < shots.size(); ++i) {
    char file[32];
    std::snprintf(file, sizeof file, "shot_%03zu.png", i);
    writePng(shots[i].frame, dir / file);
  }
  // Written under another name first, so a run that failed or was cut short leaves no video behind.
  const fs::path partial = dir / "camera.avi.part";
  const std::string command = "gst-launch-1.0 -q multifilesrc location=" + (dir / "shot_%03d.png").string() +
                              " index=0 stop-index=" + std::to_string(kShots - 1) +
                              " caps=image/png,framerate=30/1 ! pngdec ! videoconvert ! jpegenc quality=85 ! "
                              "avimux ! filesink location=" + partial.string();
  if (std::system(command.c_str()) != 0 || !fs::exists(partial)) return {};
  fs::rename(partial, video);
  return video;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

// The investigation screen in a world of its own, scanning the video, status Investigation1.
struct Scene {
  Scene(const std::string& cameraSource, int render) : world(std::make_shared<RealClock>()) {
    Log::setStderrEnabled(false);
    Log::addSink(counter);
    AppDevice::install(world, {AppDevice::cameraFromSource(cameraSource), nullptr});
    registerInvestigationScreenTemplate(world.assets());
    sceneServerData(world)->ServerStatus = ServerStatus::Investigation1;
    if (render) {
      auto canvas = std::shared_ptr<SdlCanvas>(SdlCanvas::offscreen(1080, 1920));
      if (canvas) canvas->setFastRectangles(render != 2);
      UiRenderer::install(world, canvas);
    }
    World::ConstructionScope scope(world);
    Object& canvas = world.createObject("Canvas");
    canvas.addComponent<Canvas>();
    auto& manager = world.createObject("ScreenManager").addComponent<ScreenManager>();
    manager.StartScreen = GameScreens::InvestigationScreen;
    manager.canvasRoot = &canvas;
  }
  ~Scene() {
    Log::removeSink(counter);
    Log::setStderrEnabled(true);
  }

  // One frame's work, then the wait for the next frame's start.
  double frame(Clock::time_point& next) {
    const auto start = Clock::now();
    world.tick();
    const double cost = std::chrono::duration<double>(Clock::now() - start).count();
    next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameBudget));
    if (next < Clock::now()) next = Clock::now();  // late: start the next one at once
    std::this_thread::sleep_until(next);
    return cost;
  }

  std::shared_ptr<JudgmentCounter> counter = std::make_shared<JudgmentCounter>();
  World world;
};

void runScanning(benchmark::State& state, double withoutCodeShare, const std::string& name) {
  const int render = static_cast<int>(state.range(0));
  const fs::path video = makeVideo(name, withoutCodeShare);
  if (video.empty()) {
    state.SkipWithError("could not make the video with gst-launch-1.0");
    return;
  }
  Scene scene("file:" + video.string(), render);
  auto next = Clock::now();
  // Until the pipeline plays and the screen scans.
  for (int i = 0; i < 120; ++i) scene.frame(next);
  auto* screen = scene.world.findObjectOfType<InvestigationScreen>();
  if (!screen || !screen->cameraFeed() || !screen->cameraFeed()->newestFrame()) {
    state.SkipWithError("the camera did not deliver");
    return;
  }
  const std::uint64_t firstPicture = screen->cameraFeed()->newestFrame()->sequence;
  const int judgedBefore = scene.counter->judged;
  std::vector<double> costs;
  costs.reserve(kFrames);
  for (auto _ : state) {
    const double cost = scene.frame(next);
    state.SetIterationTime(cost);
    costs.push_back(cost);
  }
  const double over = static_cast<double>(std::count_if(costs.begin(), costs.end(),
                                                        [](double c) { return c > kFrameBudget; }));
  state.counters["median_ms"] = percentile(costs, 0.5) * 1e3;
  state.counters["p99_ms"] = percentile(costs, 0.99) * 1e3;
  state.counters["max_ms"] = percentile(costs, 1.0) * 1e3;
  state.counters["over_budget"] = over / static_cast<double>(costs.size());
  state.counters["pictures"] = static_cast<double>(screen->cameraFeed()->newestFrame()->sequence - firstPicture);
  state.counters["judged"] = scene.counter->judged - judgedBefore;
}

// No code in view: every new camera picture is decoded, the heaviest case.
void BM_ScanningWithoutCode(benchmark::State& state) { runScanning(state, 1.0, "nocode"); }
// Cards in view: codes are judged and scanning pauses after each, as in the show.
void BM_ScanningCards(benchmark::State& state) { runScanning(state, 0.15, "cards"); }

// The same screen without a camera picture (refused camera), drawn: what the UI alone costs.
void BM_DrawingWithoutCamera(benchmark::State& state) {
  Scene scene("denied", static_cast<int>(state.range(0)));
  auto next = Clock::now();
  for (int i = 0; i < 30; ++i) scene.frame(next);
  std::vector<double> costs;
  for (auto _ : state) {
    const double cost = scene.frame(next);
    state.SetIterationTime(cost);
    costs.push_back(cost);
  }
  state.counters["median_ms"] = percentile(costs, 0.5) * 1e3;
  state.counters["p99_ms"] = percentile(costs, 0.99) * 1e3;
}

BENCHMARK(BM_DrawingWithoutCamera)->ArgName("render")->Arg(1)->Arg(2)->Iterations(120)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanningWithoutCode)->ArgName("render")->Arg(0)->Arg(1)->Arg(2)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanningCards)->ArgName("render")->Arg(0)->Arg(1)->Arg(2)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zv::bench
