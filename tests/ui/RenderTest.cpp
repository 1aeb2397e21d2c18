/*
 * Draws a small scene to an offscreen canvas and inspects single pixels of the captured picture.
 * The fixture builds the scene, renders once and keeps the capture in shot, so most tests only
 * read from it. The picture has the size of the scene, so one unit is one pixel, but its rows
 * count from the top. A last test runs without a canvas and checks that frames and clicks go on
 * while a screenshot fails.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>

#include "UiScene.h"
#include "engine/Log.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/Texture.h"
#include "ui/EventSystem.h"
#include "ui/FadeGroup.h"
#include "ui/Image.h"
#include "ui/RawImage.h"
#include "ui/Text.h"
#include "ui/UiRenderer.h"

namespace zv {
namespace {

struct Rgba {
  int r, g, b, a;
};

// A pixel is packed with red in the highest byte and alpha in the lowest, so opaque green reads
// 0x00FF00FF.
Rgba at(const Texture& shot, int x, int y) {
  const std::uint32_t p = shot.pixel(x, y);
  return {int(p >> 24), int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

// Counts over a half-open area, x1 and y1 excluded. The channel sum goes up to 765, so the limit
// of 300 leaves out the faintest edge pixels of the glyphs.
int brightPixels(const Texture& shot, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Rgba c = at(shot, x, y);
      if (c.r + c.g + c.b > 300) ++count;
    }
  }
  return count;
}

// A 200 x 100 scene, y up: a half-faded red square, a quarter-filled green bar, a mirrored
// two-colour picture and a white label, each in its own 50-pixel column.
class RenderTest : public ::testing::Test {
 protected:
  RenderTest() : scene(200, 100) {
    Object& fade = scene.box("Fade", 0, 0, 50, 100);
    fade.addComponent<FadeGroup>().alpha = 0.5f;
    Object& red = scene.box("Red", 0, 0, 50, 100, &fade);
    red.addComponent<Image>().color = Color::rgb(255, 0, 0);

    auto& bar = scene.box("Bar", 50, 0, 50, 100).addComponent<Image>();
    bar.color = Color::rgb(0, 255, 0);
    bar.type = Image::Type::Filled;
    bar.fillAmount = 0.25f;

    // Two texels of four bytes each, red, green, blue and alpha: an opaque red one and an opaque
    // blue one.
    const std::uint8_t redThenBlue[] = {255, 0, 0, 255, 0, 0, 255, 255};
    auto& raw = scene.box("Raw", 100, 0, 50, 100).addComponent<RawImage>();
    raw.texture = Texture::fromPixels(2, 1, redThenBlue);
    // Starting at u = 1 with width -1 reads the texture from right to left, so blue comes first.
    raw.uvRect = {1, 0, -1, 1};

    auto& label = scene.box("Label", 150, 50, 50, 50).addComponent<Text>();
    label.text = "Città";
    label.fontSize = 16;
    label.color = Color::rgb(255, 255, 255);

    renderer = &UiRenderer::install(scene.world, SdlCanvas::offscreen(200, 100));
    // Black behind everything makes the half-transparent red come out at about half of 255.
    renderer->clearColor = Color::rgb(0, 0, 0);
    renderer->render();
    shot = renderer->canvas().capture();
  }

  test::UiScene scene;
  UiRenderer* renderer = nullptr;
  std::shared_ptr<Texture> shot;
};

TEST_F(RenderTest, FadeGroupHalvesTheAlphaOfWhatItHolds) {
  // Stops the test on a failed capture, before the pointer is followed.
  ASSERT_TRUE(shot);
  const Rgba c = at(*shot, 25, 50);
  EXPECT_NEAR(c.r, 128, 3);
  EXPECT_EQ(c.g, 0);
}

TEST_F(RenderTest, FillAmountDrawsOnlyTheFilledShareFromTheLeft) {
  EXPECT_EQ(at(*shot, 55, 50).g, 255);  // inside the first quarter (50..62.5)
  // The fill ends at 50 + 50 * 0.25 = 62.5, so x 70 and x 95 show only the background.
  EXPECT_EQ(at(*shot, 70, 50).g, 0);
  EXPECT_EQ(at(*shot, 95, 50).g, 0);
}

TEST_F(RenderTest, NegativeUvWidthMirrorsThePicture) {
  // Both samples stay well away from the seam at x 125, and the loose limits allow for some
  // blending between the two texels.
  const Rgba left = at(*shot, 110, 50);
  const Rgba right = at(*shot, 140, 50);
  EXPECT_GT(left.b, 200);
  EXPECT_LT(left.r, 60);
  EXPECT_GT(right.r, 200);
  EXPECT_LT(right.b, 60);
}

TEST_F(RenderTest, LabelDrawsInsideItsRectangleFromTheTop) {
  // The label's rectangle is the top half of the last column (target rows 0..50).
  EXPECT_GT(brightPixels(*shot, 150, 0, 200, 50), 20);
  // Text laid out from the bottom, or spilling out of its box, would leave bright pixels in these
  // lower rows.
  EXPECT_EQ(brightPixels(*shot, 150, 50, 200, 100), 0);
}

TEST_F(RenderTest, ScreenshotIsAReadablePng) {
  // The process id keeps test runs in parallel processes from overwriting each other's file.
  const auto file = std::filesystem::temp_directory_path() / ("zv-render-test-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(renderer->saveScreenshot(file));
  // Reading the file back checks the saved image itself, its size and one known green pixel, not
  // just the returned success.
  auto back = Texture::fromFile(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 200);
  EXPECT_EQ(back->height(), 100);
  EXPECT_EQ(at(*back, 55, 50).g, 255);
  std::filesystem::remove(file);
}

// An offscreen picture that could not be made arrives as null: the show goes on undrawn.
TEST(UiRendererTest, WithoutACanvasFramesRunAndAScreenshotFails) {
  ScopedLogCapture log;
  test::UiScene scene(200, 100);
  scene.box("Box", 0, 0, 50, 50).addComponent<Image>();
  auto& input = EventSystem::of(scene.world);
  auto& renderer = UiRenderer::install(scene.world, nullptr);
  scene.world.advance(1.0 / 60);
  // With a null canvas there is no drawn size to scale the pointer by, yet the click must still be
  // handled.
  input.click(10, 90);
  EXPECT_FALSE(renderer.saveScreenshot(std::filesystem::temp_directory_path() / "zv-no-canvas.png"));
  EXPECT_TRUE(log->contains(LogLevel::Error, "no canvas"));
}

}  // namespace
}  // namespace zv
