/*
 * Runs each layout component once on a small scene and compares the resulting rectangles with sums
 * worked out from padding, spacing, cell size or ratio. Layout is applied by calling applyLayout
 * directly, so no frames are needed, and it has to be called again after a setting changes. Canvas
 * y points up, so items stacked from the top get smaller y values.
 */
#include <gtest/gtest.h>

#include "UiScene.h"
#include "ui/AspectRatioFitter.h"
#include "ui/GridLayoutGroup.h"
#include "ui/VerticalLayoutGroup.h"

namespace zv {
namespace {

// Builds the rectangle from two opposite corners, bottom-left (0) and top-right (2), which
// describes it fully only while it is not rotated.
Rect onCanvas(const RectTransform& rt) {
  const auto c = rt.canvasCorners();
  return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

TEST(LayoutTest, VerticalGroupStacksChildrenFromTheTop) {
  test::UiScene scene(1000, 500);
  Object& list = scene.box("List", 100, 0, 400, 500);
  auto& group = list.addComponent<VerticalLayoutGroup>();
  group.padding = {10, 20, 5, 0};
  group.spacing = 8;
  Object& a = scene.box("A", 0, 0, 50, 40, &list);
  // Were the inactive child counted, its 1000 units would push B far below the list.
  Object& hidden = scene.box("Hidden", 0, 0, 50, 1000, &list);
  hidden.setActive(false);
  Object& b = scene.box("B", 0, 0, 50, 60, &list);
  group.applyLayout();
  // Width is 400 - 10 - 20 = 370. A sits at 500 - 5 - 40 = 455, and B below it at 455 - 8 - 60 =
  // 387.
  EXPECT_EQ(onCanvas(*a.getComponent<RectTransform>()), (Rect{110, 455, 370, 40}));
  EXPECT_EQ(onCanvas(*b.getComponent<RectTransform>()), (Rect{110, 387, 370, 60}));

  group.childControlWidth = false;
  group.childAlignment = VerticalLayoutGroup::Align::Center;
  group.fitHeightToContent = true;
  a.getComponent<RectTransform>()->sizeDelta.x = 50;
  group.applyLayout();
  EXPECT_EQ(onCanvas(*a.getComponent<RectTransform>()).x, 270);  // (370 - 50) / 2 past the padding
  // The fitted height is 5 + 40 + 8 + 60 + 0 = 113. The top edge stays at 500, so the bottom rises
  // to 387.
  EXPECT_EQ(onCanvas(*list.getComponent<RectTransform>()), (Rect{100, 387, 400, 113}));
}

TEST(LayoutTest, GridFillsRowsAndCentresThem) {
  test::UiScene scene(1000, 500);
  Object& grid = scene.box("Grid", 0, 0, 500, 500);
  auto& group = grid.addComponent<GridLayoutGroup>();
  group.cellSize = {100, 50};
  group.spacing = {10, 20};
  group.constraintCount = 3;
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 4; ++i) cells.push_back(scene.box("Cell", 0, 0, 1, 1, &grid).getComponent<RectTransform>());
  group.fitHeightToContent = true;
  group.applyLayout();
  // 3 columns of 100 with 10 between: 320 wide, centred in 500.
  EXPECT_EQ(onCanvas(*cells[0]), (Rect{90, 450, 100, 50}));
  EXPECT_EQ(onCanvas(*cells[2]), (Rect{310, 450, 100, 50}));
  // The fourth cell wraps to 450 - 20 - 50 = 380 and starts under the first column; the short row
  // is not centred by itself. Two rows and one gap make 120.
  EXPECT_EQ(onCanvas(*cells[3]), (Rect{90, 380, 100, 50}));
  EXPECT_FLOAT_EQ(grid.getComponent<RectTransform>()->rect().height, 120);

  // Four columns need 4 * 100 + 3 * 10 = 430; a fifth would need 540.
  group.constraintCount = 0;  // as many as fit: 4 of 110 in 500
  group.applyLayout();
  EXPECT_EQ(onCanvas(*cells[3]).y, 450);
}

TEST(LayoutTest, AspectRatioFitterModes) {
  struct Case {
    AspectRatioFitter::Mode mode;
    float ratio;
    Vector2 size;
  };
  // A 200 x 100 rectangle inside a 400 x 300 parent.
  const Case cases[] = {
      {AspectRatioFitter::Mode::WidthControlsHeight, 4.0f, {200, 50}},
      {AspectRatioFitter::Mode::HeightControlsWidth, 0.5f, {50, 100}},
      {AspectRatioFitter::Mode::FitInParent, 2.0f, {400, 200}},
      {AspectRatioFitter::Mode::EnvelopeParent, 2.0f, {600, 300}},
      {AspectRatioFitter::Mode::FitInParent, 16.0f / 9.0f, {400, 225}},
      {AspectRatioFitter::Mode::None, 3.0f, {200, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // The fitter overwrites the size, so each case starts from a new 200 x 100 picture.
    test::UiScene scene(1000, 500);
    Object& parent = scene.box("Parent", 0, 0, 400, 300);
    Object& picture = scene.box("Picture", 10, 10, 200, 100, &parent);
    auto& fitter = picture.addComponent<AspectRatioFitter>();
    fitter.aspectMode = c.mode;
    fitter.aspectRatio = c.ratio;
    // Fitting ratio 2 into 400 x 300 is limited by the width, 400 x 200; enveloping must cover the
    // height too, so it grows to 600 x 300.
    fitter.applyLayout();
    const Rect r = picture.getComponent<RectTransform>()->rect();
    EXPECT_NEAR(r.width, c.size.x, 1e-3f);
    EXPECT_NEAR(r.height, c.size.y, 1e-3f);
  }
}

}  // namespace
}  // namespace zv
