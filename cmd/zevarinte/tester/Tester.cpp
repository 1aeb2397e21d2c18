/*
 * Runs the server test console from the command line. The arguments become a `TesterOptions`, a
 * valid `--server` replaces `Globals::SERVER_URL`, and the same scene then runs in a window on a
 * real clock or headless for a set time. Both paths attach the log sinks and the HTTP client
 * first, then the renderer if there is one and the event system, then build the scene and enter
 * the frame loop. Failures travel as exceptions to `runTester`, which turns them into the exit
 * code.
 */
#include "Tester.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "engine/LogText.h"
#include "cmd/options/OptionReader.h"
#include "TesterLog.h"
#include "TesterScene.h"
#include "engine/Clock.h"
#include "engine/FrameLoop.h"
#include "engine/Log.h"
#include "engine/NumberText.h"
#include "app/input/InputScript.h"
#include "app/input/InputScriptPlayer.h"
#include "app/input/Taps.h"
#include "engine/World.h"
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

constexpr const char* kUsage =
    "usage: zevarinte tester [--server URL] [--voting FILE]                  a window\n"
    "       zevarinte tester --headless [--server URL] [--voting FILE] [--input FILE] [--run-for S]\n"
    "                        [--screenshot-at T:FILE]... [--screenshot FILE]\n"
    "Buttons: \"SwitchTo N\", \"VoteWith KEY\", \"Reset\", \"Results\" (names for --input taps).\n";

struct Shot {
  double time;
  std::filesystem::path file;
};

struct TesterOptions {
  std::optional<std::string> server;
  std::filesystem::path voting = defaultVotingFile();
  bool headless = false;
  std::optional<std::filesystem::path> input;
  std::optional<double> runFor;
  std::vector<Shot> shots;
  std::optional<std::filesystem::path> finalShot;
};

TesterOptions parse(const std::vector<std::string>& args) {
  TesterOptions options;
  OptionReader in(args);
  while (auto flag = in.next()) {
    if (flag == "--server") options.server = in.value();
    else if (flag == "--voting") options.voting = in.value();
    else if (flag == "--headless") options.headless = true;
    else if (flag == "--input") options.input = in.value();
    else if (flag == "--run-for") options.runFor = in.number(0);
    else if (flag == "--screenshot") options.finalShot = in.value();
    else if (flag == "--screenshot-at") {
      // The first colon splits the text: "2.5:out/a.png" gives time 2.5 and file "out/a.png", and
      // later colons stay in the file name. "2.5:" is refused, as nothing follows the colon.
      const std::string text = in.value();
      const auto colon = text.find(':');
      if (colon == std::string::npos || colon + 1 == text.size()) in.refuse("T:FILE", text);
      options.shots.push_back({OptionReader::numberOf("--screenshot-at", text.substr(0, colon), 0), text.substr(colon + 1)});
    } else in.unknown();
  }
  if (!options.headless && (options.input || !options.shots.empty() || options.finalShot)) {
    throw UsageError("--input and screenshots need --headless");
  }
  return options;
}

// Log lines on standard output, for whoever runs the tester headless.
class StdoutSink : public LogSink {
 public:
  void write(const LogEntry& entry) override {
    // The joined prefix is a temporary that lives until the whole printf call ends, so its c_str()
    // stays valid here. Moving that pointer into a variable first would leave it dangling.
    std::printf("%s%s\n", entry.level == LogLevel::Info ? "" : (std::string(toString(entry.level)) + ": ").c_str(),
                entry.message.c_str());
    std::fflush(stdout);
  }
};

// Keeps a sink registered for the length of a block. Both run functions declare their scopes after
// the World, so the sinks are removed before the world is destroyed.
struct SinkScope {
  explicit SinkScope(std::shared_ptr<LogSink> s) : sink(std::move(s)) { Log::addSink(sink); }
  ~SinkScope() { Log::removeSink(sink); }
  std::shared_ptr<LogSink> sink;
};

// Reads the global server address, so `runTester` has to set it from `--server` before this is
// called.
TesterSceneSetup setupFor(const TesterOptions& options) {
  return {std::make_shared<ServerData>(loadVotingFile(options.voting)), std::make_shared<TesterLog>(9), Globals::SERVER_URL};
}

void takeScreenshotsAsDue(World& world, UiRenderer& renderer, std::vector<Shot> shots) {
  // The hook outlives this call and shrinks the list from frame to frame, hence a shared list
  // instead of a reference to the argument.
  auto pending = std::make_shared<std::vector<Shot>>(std::move(shots));
  world.addFrameHook(FrameStage::Render, [&world, &renderer, pending] {
    for (auto it = pending->begin(); it != pending->end();) {
      // The tolerance absorbs rounding in a clock summed from steps: ten steps of 0.1 give
      // 0.9999999999999999, and a shot set for 1.0 is still taken on that frame.
      if (it->time > world.time() + 1e-9) {
        ++it;
        continue;
      }
      if (renderer.saveScreenshot(it->file)) Log::info("screenshot " + it->file.string());
      else Log::error("screenshot " + it->file.string() + " cannot be written");
      // A shot leaves the list whether or not it was written, so a failed one is logged once and
      // not tried again.
      it = pending->erase(it);
    }
  });
}

int runHeadless(const TesterOptions& options) {
  World world;
  SinkScope out(std::make_shared<StdoutSink>());
  Log::setStderrEnabled(false);
  auto setup = setupFor(options);
  SinkScope screen(setup.log);
  HttpClient::installCurl(world);
  UiRenderer* renderer = nullptr;
  if (!options.shots.empty() || options.finalShot) {
    auto canvas = SdlCanvas::offscreen(1080, 1920);
    if (!canvas) throw std::runtime_error("no offscreen canvas for the screenshots");
    renderer = &UiRenderer::install(world, std::move(canvas));
    takeScreenshotsAsDue(world, *renderer, options.shots);
  }
  auto& events = EventSystem::of(world);
  events.setTargetSize(kLogicalWidth, kLogicalHeight);
  if (options.input) InputScriptPlayer::install(world, events, loadInputScript(*options.input));
  {
    World::ConstructionScope scope(world);
    buildTesterScene(world, setup);
  }
  FrameLoop::Options loop;
  // The run length does not follow the script or the shots: without `--run-for`, a shot set for 8
  // s lies beyond the 5 s run.
  loop.runFor = options.runFor.value_or(5.0);
  FrameLoop(world).run(loop);
  if (options.finalShot && renderer) {
    // One more tick draws a fresh frame for the final picture. Unlike a timed shot, a failure here
    // throws and ends the command with code 1.
    world.tick();
    if (!renderer->saveScreenshot(*options.finalShot)) throw std::runtime_error("the screenshot cannot be written");
    Log::info("screenshot " + options.finalShot->string());
  }
  Log::setStderrEnabled(true);
  return 0;
}

int runWindow(const TesterOptions& options) {
  World world(std::make_shared<RealClock>());
  auto setup = setupFor(options);
  SinkScope screen(setup.log);
  HttpClient::installCurl(world);
  std::shared_ptr<SdlCanvas> canvas = SdlCanvas::openWindow("Zevarinte - prova del server", 540, 960);
  if (!canvas) throw std::runtime_error("no window can be opened (use --headless without a display)");
  UiRenderer::install(world, canvas);
  auto& events = EventSystem::of(world);
  // The pump holds a plain pointer to the canvas, while the event source below shares ownership of
  // the pump and so keeps it alive.
  auto pump = std::make_shared<SdlEventPump>(canvas.get());
  events.setSource([pump] { return pump->poll(); });
  events.onKeyDown.add([&world](const InputEvent& e) {
    if (e.key == Key::Back) world.requestQuit();
  });
  {
    World::ConstructionScope scope(world);
    buildTesterScene(world, setup);
  }
  FrameLoop(world).run();
  return 0;
}

}  // namespace

int runTester(const std::vector<std::string>& args) {
  try {
    const auto options = parse(args);
    if (options.server) {
      if (auto why = Globals::checkServerUrl(*options.server)) throw std::invalid_argument("--server: " + *why);
      Globals::SERVER_URL = *options.server;
    }
    return options.headless ? runHeadless(options) : runWindow(options);
  } catch (const std::invalid_argument& e) {
    // This handler must stay ahead of the general one: std::invalid_argument is also a
    // std::exception, and would otherwise exit with 1 and no usage text.
    std::fprintf(stderr, "zevarinte tester: %s\n%s", zv::oneLogLine(e.what()).c_str(), kUsage);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zevarinte tester: %s\n", zv::oneLogLine(e.what()).c_str());
    return 1;
  }
}

}  // namespace zv
