/*
 * Exercises the SDL platform layer against real SDL, real files and an installed font, without
 * needing a display. Texture tests write small PNG files to a per-process temporary folder, read
 * them back through the asset store or from memory, and compare packed pixel values. Canvas tests
 * draw or clear, then capture and inspect single pixels, so a captured picture is their evidence.
 * The event pump test fills raw SDL events by hand and checks the translated input event, using
 * canvas units for touch positions.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/AssetStore.h"
#include "engine/Log.h"
#include "platform/sdl/FontLibrary.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/SdlEventPump.h"
#include "platform/sdl/Texture.h"

namespace zv {
namespace {

// One folder per process: suites of several build trees may run at the same time.
std::filesystem::path freshFolder(const char* name) {
  // The process id keeps parallel runs apart, but ids are reused, so a folder left by an earlier
  // run is removed before a new one is made.
  auto dir = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "Textures");
  return dir;
}

// Makes an opaque 2 by 2 texture, four bytes per pixel in the order red, green, blue, alpha. All
// four pixels are equal, so a test may read whichever one it likes.
std::shared_ptr<Texture> solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const std::uint8_t px[] = {r, g, b, 255, r, g, b, 255, r, g, b, 255, r, g, b, 255};
  return Texture::fromPixels(2, 2, px);
}

TEST(TextureTest, LoadsByAssetPathAndRefusesWhatItCannotRead) {
  const auto root = freshFolder("zv-texture-test");
  ASSERT_TRUE(solid(10, 200, 30)->savePng(root / "Textures" / "green.png"));
  std::ofstream(root / "Textures" / "broken.png") << "not a picture";
  AssetStore store(root);

  auto green = store.load<Texture>("Textures/green");
  ASSERT_TRUE(green);
  EXPECT_EQ(green->width(), 2);
  // The packed value has red in its highest byte and alpha in its lowest: 10, 200, 30, 255 become
  // 0A, C8, 1E, FF.
  EXPECT_EQ(green->pixel(1, 1), 0x0AC81EFFu);
  // Compares the two shared pointers, so an equal picture decoded a second time would fail.
  EXPECT_EQ(store.load<Texture>("Textures/green"), green) << "loaded once, shared";

  ScopedLogCapture log;
  EXPECT_FALSE(store.load<Texture>("Textures/broken"));
  EXPECT_TRUE(log->contains(LogLevel::Error, "broken.png"));
  EXPECT_FALSE(store.load<Texture>("Textures/missing"));
  // This path climbs out of the root and back in to a file that exists and has just loaded, so the
  // refusal must come from the path and not from a missing file.
  EXPECT_FALSE(store.load<Texture>("../" + root.filename().string() + "/Textures/green"));
  std::filesystem::remove_all(root);
}

TEST(TextureTest, DecodesFromMemory) {
  const auto root = freshFolder("zv-texture-memory");
  ASSERT_TRUE(solid(1, 2, 3)->savePng(root / "x.png"));
  std::ifstream in(root / "x.png", std::ios::binary);
  // Binary mode keeps the PNG bytes unchanged, and the empty braces stand for the end-of-stream
  // iterator, so the whole file is read.
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  auto decoded = Texture::fromMemory(bytes.data(), bytes.size());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->pixel(0, 0), 0x010203FFu);
  ScopedLogCapture log;
  EXPECT_FALSE(Texture::fromMemory("junk", 4));
  std::filesystem::remove_all(root);
}

TEST(SdlCanvasTest, ARedrawnTextureShowsItsNewPixels) {
  auto canvas = SdlCanvas::offscreen(4, 4);
  ASSERT_TRUE(canvas);
  auto picture = solid(255, 0, 0);
  // Corners run clockwise from the top left, with texture coordinates from 0 to 1, so a size of 4
  // stretches the 2 by 2 picture over the whole 4 by 4 canvas.
  const auto quad = [](float size) {
    return std::array<CanvasVertex, 4>{CanvasVertex{0, 0, {}, 0, 0}, CanvasVertex{size, 0, {}, 1, 0},
                                       CanvasVertex{size, size, {}, 1, 1}, CanvasVertex{0, size, {}, 0, 1}};
  };
  // Drawing once before the pixels change is essential: it gives the canvas the chance to hold on
  // to the red picture, which the second draw must then not show.
  canvas->drawQuad(quad(4), picture);
  EXPECT_EQ(canvas->capture()->pixel(2, 2), 0xFF0000FFu);

  const std::uint8_t blue[16] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  picture->setPixels(blue);  // a camera frame arriving
  canvas->drawQuad(quad(4), picture);
  EXPECT_EQ(canvas->capture()->pixel(2, 2), 0x0000FFFFu);
}

TEST(SdlCanvasTest, AWindowWorksWithTheOffscreenVideoDriver) {
  // No display needed: keep whatever driver the run chose, offscreen otherwise.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  auto window = SdlCanvas::openWindow("test", 1080, 1920);
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->hasWindow());
  EXPECT_EQ(window->width(), 1080);
  window->clear(Color::rgb(0, 255, 0));
  auto shot = window->capture();
  ASSERT_TRUE(shot);
  // The middle is worked out from the capture's own size, because a captured window need not have
  // the 1080 by 1920 size of the canvas.
  EXPECT_EQ(shot->pixel(shot->width() / 2, shot->height() / 2), 0x00FF00FFu);
  window->present();
}

TEST(SdlCanvasTest, AScreenshotOfAResizedWindowHoldsTheWholeDrawnArea) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  auto window = SdlCanvas::openWindow("test", 1080, 1920);
  ASSERT_TRUE(window);
  // Sizes at which the portrait canvas fills the width and is letterboxed top and bottom.
  for (int width : {112, 300, 541}) {
    SCOPED_TRACE(width);
    SDL_SetWindowSize(window->window(), width, 2000);
    // Lets SDL handle the pending resize events before the output size is read and the next frame
    // is drawn.
    SDL_PumpEvents();
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(window->renderer(), &outW, &outH);
    ASSERT_EQ(outW, width) << "the window did not take the size";
    window->clear(Color::rgb(0, 255, 0));
    auto shot = window->capture();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), outW);
    EXPECT_LE(shot->height(), outH);
    // At width 300 the full canvas is 300 * 1920 / 1080 = 533.3 pixels high, so 533 and 534 both
    // pass. The tolerance of one pixel allows for rounding either way.
    EXPECT_NEAR(shot->height(), outW * 1920.0 / 1080.0, 1.0);
    // The far corner is the first place to show a black bar or an undrawn edge if the captured
    // area is cut wrongly.
    EXPECT_EQ(shot->pixel(shot->width() - 1, shot->height() - 1), 0x00FF00FFu);
  }
}

TEST(FontLibraryTest, FindsTheUiFontAndMeasuresAccentedText) {
  // The folder does not exist, so the font has to be found somewhere else on the system.
  FontLibrary fonts(std::filesystem::path("/nonexistent"));
  ASSERT_TRUE(fonts.available()) << "install fonts-dejavu-core";
  const int small = fonts.measure("Perché è già", 20);
  EXPECT_GT(small, 0);
  // Twice the font size should give about twice the width. Asking for more than one and a half
  // times leaves room for hinting and rounding.
  EXPECT_GT(fonts.measure("Perché è già", 40), small * 3 / 2);
  EXPECT_GT(fonts.measure("W", 40, FontStyle::Bold), fonts.measure("W", 40));
  // The caller owns the returned surface and has to free it. Empty text yields a null pointer, as
  // checked below.
  SDL_Surface* glyphs = fonts.render("Città", 30, FontStyle::Italic, Color::rgb(255, 255, 255));
  ASSERT_NE(glyphs, nullptr);
  EXPECT_GT(glyphs->w, 0);
  SDL_FreeSurface(glyphs);
  EXPECT_EQ(fonts.render("", 30, FontStyle::Regular, {}), nullptr);
}

TEST(SdlEventPumpTest, TranslatesTheEventsTheUiUses) {
  auto canvas = SdlCanvas::offscreen(1080, 1920);
  // The pump gets a plain pointer, so the canvas is declared first and outlives it. Its size is
  // what touch positions are scaled to.
  SdlEventPump pump(canvas.get());
  InputEvent out;
  SDL_Event e{};

  for (SDL_Keycode back : {SDLK_ESCAPE, SDLK_AC_BACK}) {
    // SDL_Event is a union, so it is cleared between events to keep fields of the previous kind
    // from showing through in the next.
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = back;
    ASSERT_TRUE(pump.translate(e, out));
    EXPECT_EQ(out.type, InputEvent::Type::KeyDown);
    EXPECT_EQ(out.key, Key::Back);
  }

  e = {};
  e.type = SDL_FINGERDOWN;
  // SDL gives finger positions as fractions of the window: 0.5 * 1080 = 540 and 0.25 * 1920 = 480.
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.25f;
  e.tfinger.fingerId = 3;
  ASSERT_TRUE(pump.translate(e, out));
  EXPECT_EQ(out.type, InputEvent::Type::PointerDown);
  EXPECT_FLOAT_EQ(out.x, 540);
  EXPECT_FLOAT_EQ(out.y, 480);
  // Zero is the pointer id of the mouse, as checked further down, so a finger must get another
  // one.
  EXPECT_NE(out.pointerId, 0);

  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.which = SDL_TOUCH_MOUSEID;  // SDL's copy of that touch
  e.button.button = SDL_BUTTON_LEFT;
  EXPECT_FALSE(pump.translate(e, out));
  // The same event now comes from a real mouse and has to pass, which shows that the device id
  // alone caused the refusal.
  e.button.which = 0;
  e.button.x = 10;
  e.button.y = 20;
  ASSERT_TRUE(pump.translate(e, out));
  EXPECT_EQ(out.pointerId, 0);
  EXPECT_FLOAT_EQ(out.y, 20);

  e = {};
  e.type = SDL_QUIT;
  ASSERT_TRUE(pump.translate(e, out));
  EXPECT_EQ(out.type, InputEvent::Type::Quit);
}

}  // namespace
}  // namespace zv
