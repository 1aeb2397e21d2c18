// The canvas's fast rectangles must draw exactly what the general way draws: each case is drawn
// on two canvases, fast rectangles on and off, over the same busy background, and every pixel is
// compared.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/Texture.h"

namespace zv {
namespace {

// The cases below spell out coordinates for this size, such as 180 by 320 for a full fill.
// Changing it changes which of them reach past the edge.
constexpr int kWidth = 180;
constexpr int kHeight = 320;

std::shared_ptr<Texture> noise(int width, int height, std::uint32_t seed, bool opaque) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> px(static_cast<std::size_t>(width * height * 4));
  for (std::size_t i = 0; i < px.size(); ++i) {
    px[i] = static_cast<std::uint8_t>(random());
    // The random number is drawn before alpha is overwritten, so the same seed gives the same
    // colour bytes whether the picture is opaque or not.
    if (opaque && i % 4 == 3) px[i] = 255;
  }
  return Texture::fromPixels(width, height, px.data());
}

// An upright rectangle given by two opposite corners, with the texture coordinates at those
// corners. The defaults show the whole picture; u0 greater than u1 mirrors it, as in
// MirroredCamera.
struct Quad {
  float x0, y0, x1, y1;
  Color color;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// The corners go round the rectangle from (x0, y0), each with its matching texture coordinates. A
// null texture makes it a plain fill.
void draw(SdlCanvas& canvas, const Quad& q, const std::shared_ptr<Texture>& texture) {
  canvas.drawQuad({CanvasVertex{q.x0, q.y0, q.color, q.u0, q.v0}, CanvasVertex{q.x1, q.y0, q.color, q.u1, q.v0},
                   CanvasVertex{q.x1, q.y1, q.color, q.u1, q.v1}, CanvasVertex{q.x0, q.y1, q.color, q.u0, q.v1}},
                  texture);
}

// One row of the table, filled by position. A plain fill that needs a clip must still give the
// texture sizes and `opaque` to reach the last field, hence the 0, 0, true, true in ClippedFill.
struct Case {
  std::string name;
  Quad quad;
  bool textured;
  int texWidth = 0, texHeight = 0;
  // Read only for textured cases. It speaks of the picture's own alpha; fading comes from the
  // alpha of the quad's colour.
  bool opaque = true;
  bool clip = false;
};

// Compares exactly, without tolerance, so a difference of one step in one channel counts. It walks
// the size of `a`, so `b` must be at least as large.
int differingPixels(const Texture& a, const Texture& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
  }
  return count;
}

class FastRectanglesTest : public ::testing::TestWithParam<Case> {};

TEST_P(FastRectanglesTest, DrawsWhatTheGeneralWayDraws) {
  const Case& c = GetParam();
  // Opaque noise makes nearly every pixel differ from its neighbours, so a rectangle off by one
  // pixel or blended differently shows up in the count.
  auto background = noise(kWidth, kHeight, 7, true);
  auto picture = c.textured ? noise(c.texWidth, c.texHeight, 11, c.opaque) : nullptr;
  auto fast = SdlCanvas::offscreen(kWidth, kHeight);
  auto general = SdlCanvas::offscreen(kWidth, kHeight);
  ASSERT_TRUE(fast && general);
  general->setFastRectangles(false);
  // Frames 0 and 1 draw the same picture, so anything the canvas kept from the first drawing is
  // put to use in the second; frame 2 then changes the pixels under it.
  for (int frame = 0; frame < 3; ++frame) {
    // A new picture in the same texture (a camera's next frame) must not show the old one.
    if (frame == 2 && picture) {
      auto next = noise(c.texWidth, c.texHeight, 13, c.opaque);
      // setPixels is given no size, only a pointer, so `next` has to be as large as `picture`. The
      // other seed makes its contents differ.
      picture->setPixels(static_cast<const std::uint8_t*>(next->surface()->pixels));
    }
    for (SdlCanvas* canvas : {fast.get(), general.get()}) {
      canvas->clear(Color::rgb(20, 30, 40));
      // The background through the general way on both, so only the case differs.
      canvas->setFastRectangles(false);
      draw(*canvas, {0.5f, 0.5f, kWidth + 0.5f, kHeight + 0.5f, Color{}, 0, 0, 1, 1}, background);
      // The background step has just switched fast rectangles off on both canvases, so the setting
      // is put back here in every frame, on for `fast` alone.
      canvas->setFastRectangles(canvas == fast.get());
      // Pushed after the background, so that the clip limits the case alone, and popped before the
      // next frame clears and fills the whole canvas.
      if (c.clip) canvas->pushClip(20, 30, 100, 150);
      draw(*canvas, c.quad, picture);
      if (c.clip) canvas->popClip();
      canvas->present();
    }
    auto a = fast->capture();
    auto b = general->capture();
    ASSERT_TRUE(a && b);
    // EXPECT lets the later frames run after a mismatch, so the output tells whether a case fails
    // from the start or only once the picture is reused or changed.
    EXPECT_EQ(differingPixels(*a, *b), 0) << c.name << ", frame " << frame;
  }
}

const Color kWhite{};
// Three unequal channels, so that swapped channels or a tint applied to the wrong one would change
// the result.
const Color kInk = Color::rgb(232, 190, 92);

// The names follow the geometry. OpaquePictureOneToOne puts 80 x 60 texels on x 12 to 92 and y 40
// to 100, exactly 80 x 60 pixels; PartOfAPicture takes u from 0.25 to 0.75, 40 texels on 40
// pixels, so it is not scaled either. CameraFillingTheScreen scales 108 rows to 320, which makes
// 192 columns about 568.8 wide, centred on x = 90 and so running from -194.4 to 374.4. GoogleTest
// builds the test names from the case names, so a new one must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FastRectanglesTest,
    ::testing::Values(
        Case{"OpaqueFill", {10, 20, 150, 200, kInk}, false},
        Case{"OpaqueFillFractional", {10.4f, 20.6f, 150.5f, 199.5f, kInk}, false},
        Case{"OpaqueFillOutOfTheCanvas", {-30, -10, 400, 500, kInk}, false},
        Case{"TranslucentFill", {10, 20, 150, 200, kInk.withAlpha(0.75f)}, false},
        Case{"TranslucentFillFractional", {10.4f, 20.6f, 150.5f, 199.5f, kInk.withAlpha(0.3f)}, false},
        Case{"TranslucentFillOutOfTheCanvas", {-30, -10, 400, 500, Color::rgb(0, 0, 0, 0.72f)}, false},
        Case{"TranslucentFillClipped", {0, 0, 180, 320, kInk.withAlpha(0.92f)}, false, 0, 0, true, true},
        Case{"ClippedFill", {0, 0, 180, 320, kInk}, false, 0, 0, true, true},
        Case{"OpaquePictureOneToOne", {12, 40, 92, 100, kWhite}, true, 80, 60},
        Case{"TranslucentPictureOneToOne", {12, 40, 92, 100, kWhite}, true, 80, 60, false},
        Case{"FadedPicture", {12, 40, 92, 100, kWhite.withAlpha(0.5f)}, true, 80, 60},
        Case{"FadedTranslucentPicture", {12, 40, 92, 100, kWhite.withAlpha(0.4f)}, true, 80, 60, false},
        Case{"FadedPictureClippedAndOut", {-12, 10, 68, 70, kWhite.withAlpha(0.6f)}, true, 80, 60, false, true},
        Case{"TintedPicture", {12, 40, 92, 100, kInk}, true, 80, 60},
        Case{"PartOfAPicture", {12, 40, 52, 100, kWhite, 0.25f, 0, 0.75f, 1}, true, 80, 60},
        // A camera picture filling a portrait screen: wider than the canvas on both sides.
        Case{"CameraFillingTheScreen", {-194.4f, 0, 374.4f, 320, kWhite}, true, 192, 108},
        Case{"CameraUnderAClip", {-194.4f, 0, 374.4f, 320, kWhite}, true, 192, 108, true, true},
        Case{"TranslucentPictureReachingOut", {-20, 10, 170, 340, kWhite}, true, 64, 64, false},
        Case{"OpaquePictureScaledInside", {10, 10, 170, 250, kWhite}, true, 64, 48},
        Case{"OpaquePictureShrunkInside", {10, 10, 50, 40, kWhite}, true, 200, 150},
        Case{"OpaquePictureScaledUnderAClip", {10, 10, 170, 250, kWhite}, true, 64, 48, true, true},
        Case{"TranslucentPictureScaledInside", {10, 10, 170, 250, kWhite}, true, 64, 48, false},
        Case{"FadedPictureScaledInside", {10, 10, 170, 250, kWhite.withAlpha(0.6f)}, true, 64, 48, false},
        Case{"FadedPictureShrunkReachingOut", {-10, 10, 120, 400, kWhite.withAlpha(0.3f)}, true, 200, 150, false},
        Case{"TintedPictureScaledUnderAClip", {10, 10, 170, 250, kInk}, true, 64, 48, false, true},
        Case{"FadedPictureScaledReachingOutUnderAClip", {-50, 10, 170, 250, kWhite.withAlpha(0.8f)}, true, 64, 48, false,
             true},
        // Scales at which SDL rounds the clipped part of a scaled copy its own way.
        Case{"OpaquePictureScaledOddlyUnderAClip", {7, 9, 164, 242, kWhite}, true, 64, 48, true, true},
        Case{"TintedPictureScaledOddlyUnderAClip", {13, 17, 131, 190, kInk}, true, 37, 29, false, true},
        Case{"MirroredCamera", {-194.4f, 0, 374.4f, 320, kWhite, 1, 0, 0, 1}, true, 192, 108},
        Case{"PictureAtFractionalPlaces", {10.7f, 10.2f, 170.9f, 250.5f, kWhite}, true, 64, 48}),
    [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

}  // namespace
}  // namespace zv
