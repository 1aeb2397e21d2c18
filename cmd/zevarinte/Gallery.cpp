/*
 * Shows the gallery scene in one of two ways: drawn offscreen on simulated time and saved as a
 * picture, or live in a window on the real clock. Both build the same scene with buildGallery and
 * hand the canvas over to the renderer.
 */
#include "Gallery.h"

#include <cstdio>
#include <memory>

#include "engine/FrameLoop.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/SdlEventPump.h"
#include "ui/EventSystem.h"
#include "ui/UiRenderer.h"

namespace zv {
namespace {

constexpr int width = 1080;
constexpr int height = 1920;

int renderToFile(const std::string& file) {
  World world;
  buildGallery(world);
  auto canvas = SdlCanvas::offscreen(width, height);
  if (!canvas) return 1;
  auto& renderer = UiRenderer::install(world, std::move(canvas));
  // A few frames so the animated samples are caught mid-way.
  world.runFor(0.35);
  if (!renderer.saveScreenshot(file)) return 1;
  std::printf("%s\n", file.c_str());
  return 0;
}

int showWindow() {
  World world(std::make_shared<RealClock>());
  auto canvas = SdlCanvas::openWindow("Zevarinte - gallery", width, height);
  if (!canvas) return 1;
  // The pump takes the raw pointer while canvas still owns the surface; after the move below,
  // canvas is null.
  SdlEventPump pump(canvas.get());
  buildGallery(world);
  UiRenderer::install(world, std::move(canvas));
  auto& input = EventSystem::of(world);
  // pump is captured by reference, which holds because the frame loop runs within this function.
  input.setSource([&pump] { return pump.poll(); });
  input.onKeyDown.add([&world](const InputEvent& e) {
    if (e.key == Key::Back) world.requestQuit();
  });
  FrameLoop(world).run();
  return 0;
}

}  // namespace

int runGallery(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    // The first recognised option decides, and "--out" without a file name falls through to the
    // usage text.
    if (args[i] == "--out" && i + 1 < args.size()) return renderToFile(args[i + 1]);
    if (args[i] == "--window") return showWindow();
  }
  std::fprintf(stderr, "usage: zevarinte gallery --out FILE.png | --window\n");
  return 2;
}

}  // namespace zv
