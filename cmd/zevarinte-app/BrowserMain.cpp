// zevarinte-app in the phone's browser: the same scene as the desktop program, with the page's
// platform adapters (fetch, getUserMedia, the page's ZXing, navigator.vibrate, localStorage). The
// page (web/index.html) makes the QR reader ready and gives the server's address; the frame loop
// hands control back to the browser after every frame.
#include <SDL.h>
#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "AppTimeLogSink.h"
#include "app/device/AppDevice.h"
#include "app/input/Taps.h"
#include "app/scene/CompanionScene.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "platform/device/BrowserVibrator.h"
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

// The page's own server, or the one the page's address names (?server=URL).
EM_JS(char*, zv_page_server_url, (), {
  const url = Module.zvServerUrl || new URL("server/index.php", location.href).href;
  const length = lengthBytesUTF8(url) + 1;
  const out = _malloc(length);
  stringToUTF8(url, out, length);
  return out;
});

// The push broker the page names (?push=), or an empty text.
EM_JS(char*, zv_page_push_broker, (), {
  const url = Module.zvPushBroker || "";
  const length = lengthBytesUTF8(url) + 1;
  const out = _malloc(length);
  stringToUTF8(url, out, length);
  return out;
});

// Each frame's cost in milliseconds, kept by the page for benchmarks (Module.zvFrameTimes), and
// the time of the first drawn frame since the page's start (Module.zvFirstFrameMs).
EM_JS(double, zv_now_ms, (), { return performance.now(); });
EM_JS(void, zv_frame_done, (double startedMs), {
  const now = performance.now();
  if (Module.zvFirstFrameMs === undefined) Module.zvFirstFrameMs = now;
  const times = Module.zvFrameTimes || (Module.zvFrameTimes = []);
  if (times.length >= 100000) times.length = 0;
  times.push(now - startedMs);
});

// Leaves the app's page, as the back key does on the phone once the app quits.
EM_JS(void, zv_leave_page, (), { if (Module.zvOnQuit) Module.zvOnQuit(); });

// Module.zvVisibleCentre(NAME): where the named object's centre lies on the app's 1080 x 1920
// screen ([x, y]), or null; tests and rehearsals press it with real pointer events there.
EM_JS(void, zv_install_page_hooks, (), {
  Module.zvVisibleCentre = (name) => {
    const length = lengthBytesUTF8(name) + 1;
    const text = _malloc(length);
    const out = _malloc(8);
    stringToUTF8(name, text, length);
    const found = _zv_visible_centre(text, out);
    const centre = found ? [HEAPF32[out >> 2], HEAPF32[(out >> 2) + 1]] : null;
    _free(text);
    _free(out);
    return centre;
  };
});

struct App {
  std::unique_ptr<World> world;
  std::shared_ptr<AppTimeLogSink> sink;
};

App* app = nullptr;

void frame() {
  const double started = zv_now_ms();
  app->world->tick();
  zv_frame_done(started);
  if (app->world->quitRequested()) {
    emscripten_cancel_main_loop();
    Log::info("The app stops");
    zv_leave_page();
  }
}

std::string pagePushBroker() {
  char* text = zv_page_push_broker();
  std::string url(text);
  std::free(text);
  return url;
}

std::string pageServerUrl() {
  char* text = zv_page_server_url();
  std::string url(text);
  std::free(text);
  if (auto why = Globals::checkServerUrl(url)) throw std::invalid_argument("server address: " + *why);
  return url;
}

void start() {
  app = new App;  // lives as long as the page
  app->world = std::make_unique<World>(std::make_shared<RealClock>());
  World& world = *app->world;
  app->sink = std::make_shared<AppTimeLogSink>();
  Log::addSink(app->sink);
  Log::setStderrEnabled(false);
  world.addFrameHook(FrameStage::Early, [&world, sink = app->sink] { sink->setTime(world.time()); });

  Globals::SERVER_URL = pageServerUrl();
  world.installService(std::make_shared<Settings>("/zevarinte/app/settings.json"));
  HttpClient::installFetch(world);
  auto& events = EventSystem::of(world);
  events.setTargetSize(kLogicalWidth, kLogicalHeight);
  std::shared_ptr<SdlCanvas> canvas =
      SdlCanvas::openWindow("Zevarinte", static_cast<int>(kLogicalWidth), static_cast<int>(kLogicalHeight));
  if (!canvas) throw std::runtime_error("the page's canvas cannot be drawn into");
  UiRenderer::install(world, canvas);
  auto pump = std::make_shared<SdlEventPump>(canvas.get());
  events.setSource([pump] { return pump->poll(); });
  AppDevice::install(world, {AppDevice::cameraFromSource("browser"), std::make_shared<BrowserVibrator>()});
  Log::info("Server " + Globals::SERVER_URL + ", camera browser, data browser storage");

  buildCompanionScene(world, {std::make_shared<ServerData>(loadVotingFile(defaultVotingFile())), pagePushBroker()});
  zv_install_page_hooks();
  emscripten_set_main_loop(frame, 0, false);
}

}  // namespace
}  // namespace zv

// The browser's back button, as the page hears it: the app's back key.
extern "C" EMSCRIPTEN_KEEPALIVE void zv_back_key() {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = SDLK_AC_BACK;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
  }
}

extern "C" EMSCRIPTEN_KEEPALIVE int zv_visible_centre(const char* name, float* xy) {
  if (!zv::app) return 0;
  auto centre = zv::visibleCentre(*zv::app->world, name);
  if (!centre) return 0;
  xy[0] = centre->x;
  xy[1] = centre->y;
  return 1;
}

int main() {
  try {
    zv::start();
  } catch (const std::exception& e) {
    zv::Log::error(std::string("The app cannot start: ") + e.what());
    return 1;
  }
  return 0;
}
