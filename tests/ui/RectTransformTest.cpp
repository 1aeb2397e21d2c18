/*
 * Checks how a RectTransform turns anchors, pivot, offsets, scale and rotation into corners on the
 * canvas, and how it answers hit tests from them. Positions are computed on request, so the tests
 * set fields and read the corners back without advancing the world. Corner 0 is the bottom-left
 * and corner 2 the top-right of the unrotated rectangle, and they keep those indices when it
 * turns.
 */
#include <gtest/gtest.h>

#include "UiScene.h"

namespace zv {
namespace {

void expectNear(Vector2 actual, Vector2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// Each case places one rectangle inside a parent at (100, 100) of size 400 x 200 on a 1000 x 500
// canvas and checks its bottom-left and top-right corners on the canvas.
TEST(RectTransformTest, ResolvesAgainstTheParentLikeAnAnchorLayout) {
  struct Case {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Vector3 scale;
    Vector2 bottomLeft, topRight;
  };
  // In the stretched case the size is the anchor span plus sizeDelta: 400 - 40 = 360 by 200 - 30 =
  // 170. The pivot is the parent's centre (300, 200) moved by (-10, 5) to (290, 205), so x runs
  // from 110 to 470 and y from 120 to 290.
  const Case cases[] = {
      {"centred fixed size", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {1, 1, 1}, {250, 175}, {350, 225}},
      {"offset from centre", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, -20}, {100, 50}, {1, 1, 1}, {260, 155}, {360, 205}},
      {"stretched with margins", {0, 0}, {1, 1}, {.5f, .5f}, {-10, 5}, {-40, -30}, {1, 1, 1}, {110, 120}, {470, 290}},
      {"top-left pivot", {0, 1}, {0, 1}, {0, 1}, {20, -30}, {80, 40}, {1, 1, 1}, {120, 230}, {200, 270}},
      {"right edge band", {1, 0}, {1, 1}, {1, .5f}, {0, 0}, {60, 0}, {1, 1, 1}, {440, 100}, {500, 300}},
      {"scaled about its pivot", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {2, 2, 1}, {200, 150}, {400, 250}},
      {"scaled about a corner", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 50}, {.5f, .5f, 1}, {100, 100}, {150, 125}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::UiScene scene(1000, 500);
    Object& parent = scene.box("Parent", 100, 100, 400, 200);
    // The child is created bare instead of through the box helper, so that its layout values come
    // from the case.
    Object& child = scene.world.createObject("Child", &parent);
    auto& rt = child.addComponent<RectTransform>();
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.anchoredPosition;
    rt.sizeDelta = c.sizeDelta;
    rt.localScale = c.scale;
    const auto corners = rt.canvasCorners();
    expectNear(corners[0], c.bottomLeft);
    expectNear(corners[2], c.topRight);
  }
}

TEST(RectTransformTest, RotationTurnsAboutThePivotCounterClockwise) {
  test::UiScene scene(1000, 500);
  auto& rt = scene.world.createObject("Turned", scene.root).addComponent<RectTransform>();
  rt.sizeDelta = {100, 50};
  rt.localEulerAngles.z = 90;
  const auto corners = rt.canvasCorners();  // centre (500, 250)
  expectNear(corners[0], {525, 200});       // bottom-left (-50, -25) turned a quarter
  expectNear(corners[2], {475, 300});
  // After the quarter turn the shape reaches 25 sideways and 50 up and down. An offset of (10, 40)
  // is inside it, (40, 0) is not.
  EXPECT_TRUE(rt.containsCanvasPoint({510, 290}));
  EXPECT_FALSE(rt.containsCanvasPoint({540, 250})) << "inside the unturned box only";
}

TEST(RectTransformTest, OffsetsAndSizeDescribeTheSameRectangle) {
  test::UiScene scene(1000, 500);
  auto& rt = scene.world.createObject("R", scene.root).addComponent<RectTransform>();
  // An off-centre pivot makes the two axes split size changes unevenly, so a mistake in converting
  // offsets to position and size would show.
  rt.pivot = {0.25f, 0.75f};
  rt.set({0, 0}, {1, 1}, {10, 20}, {-30, -40});
  EXPECT_EQ(rt.offsetMin(), (Vector2{10, 20}));
  EXPECT_EQ(rt.offsetMax(), (Vector2{-30, -40}));
  // Moving one corner must leave the opposite one alone, so both the size and the anchored
  // position have to change. The size becomes 1000 - 10 - 10 = 980 by 500 - 20 - 10 = 470.
  rt.setOffsetMax({-10, -10});
  EXPECT_EQ(rt.offsetMin(), (Vector2{10, 20}));
  const Rect r = rt.rect();
  EXPECT_FLOAT_EQ(r.width, 980);
  EXPECT_FLOAT_EQ(r.height, 470);
}

TEST(RectTransformTest, ZeroScaleCatchesNothing) {
  test::UiScene scene(1000, 500);
  auto& rt = scene.world.createObject("Hidden", scene.root).addComponent<RectTransform>();
  rt.localScale = {0, 0, 1};
  // The point tested is the pivot itself, the one spot that a rectangle shrunk to nothing still
  // touches.
  EXPECT_FALSE(rt.containsCanvasPoint({500, 250}));
}

}  // namespace
}  // namespace zv
