#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiScene.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/Texture.h"
#include "ui/Button.h"
#include "ui/EventSystem.h"
#include "ui/Image.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/UiRenderer.h"
#include "ui/VerticalLayoutGroup.h"

namespace zv {
namespace {

// A 400 x 300 viewport (pointer x 100..500, y 100..400) onto ten 60-pixel rows, 600 tall.
class ScrollViewTest : public ::testing::Test {
 protected:
  ScrollViewTest() : scene(1000, 500), input(EventSystem::of(scene.world)) {
    Object& viewport = scene.box("Viewport", 100, 100, 400, 300);
    scroll = &viewport.addComponent<ScrollView>();
    Object& list = scene.world.createObject("Content", &viewport);
    content = &list.addComponent<RectTransform>();
    content->set({0, 1}, {1, 1}, {0, 0}, {0, 0});
    content->pivot = {0.5f, 1};
    auto& layout = list.addComponent<VerticalLayoutGroup>();
    layout.fitHeightToContent = true;
    for (int i = 0; i < 10; ++i) {
      Object& row = scene.box("Row" + std::to_string(i), 0, 0, 400, 60, &list);
      row.addComponent<Image>().color = Color::rgb(0, 0, 255);
      row.addComponent<Button>().onClick.add([this, i] { clicks.push_back(i); });
    }
    scroll->content = content;
    scroll->applyLayout();
  }

  void drag(float fromY, float toY) {
    input.dispatch(InputEvent::pointer(InputEvent::Type::PointerDown, 300, fromY));
    for (int step = 1; step <= 4; ++step) {
      input.dispatch(InputEvent::pointer(InputEvent::Type::PointerMove, 300, fromY + (toY - fromY) * step / 4));
    }
    input.dispatch(InputEvent::pointer(InputEvent::Type::PointerUp, 300, toY));
  }

  test::UiScene scene;
  EventSystem& input;
  ScrollView* scroll = nullptr;
  RectTransform* content = nullptr;
  std::vector<int> clicks;
};

TEST_F(ScrollViewTest, DraggingMovesTheContentWithinItsEdgesAndClicksNothing) {
  drag(350, 250);  // up by 100: rows further down come into view
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 100);
  drag(350, 50);   // past the end: the last row stops at the bottom edge
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 300);
  drag(110, 390);  // back past the start
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 20);
  drag(150, 390);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(ScrollViewTest, ATapInsideStillClicksTheRowAndRowsOutOfViewCannotBePressed) {
  input.click(300, 130);  // the first row lies at pointer y 100..160
  EXPECT_EQ(clicks, std::vector<int>{0});
  drag(350, 290);  // 60 up: row 1 now at the top
  input.click(300, 110);
  EXPECT_EQ(clicks, (std::vector<int>{0, 1}));
  // Row 0 now lies above the viewport, where nothing inside can be pressed.
  EXPECT_EQ(input.selectableAt(300, 70), nullptr);
}

TEST_F(ScrollViewTest, TheWheelScrollsTheViewUnderTheMouse) {
  input.dispatch(InputEvent::pointer(InputEvent::Type::PointerMove, 300, 200));
  input.dispatch(InputEvent::wheelBy(-1));  // towards the user: further down the list
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, scroll->wheelStep);
  input.dispatch(InputEvent::wheelBy(5));
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);
}

TEST_F(ScrollViewTest, ShortContentStaysAtTheTop) {
  for (int i = 3; i < 10; ++i) content->object().findChild("Row" + std::to_string(i))->setActive(false);
  scroll->applyLayout();
  drag(350, 250);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);
}

TEST_F(ScrollViewTest, ASliderInsideKeepsItsDrag) {
  Object& track = scene.box("Slider", 0, 0, 400, 60, &content->object());
  auto& slider = track.addComponent<Slider>();
  track.setAsFirstSibling();
  scroll->applyLayout();
  input.dispatch(InputEvent::pointer(InputEvent::Type::PointerDown, 100, 130));
  input.dispatch(InputEvent::pointer(InputEvent::Type::PointerMove, 300, 130));
  input.dispatch(InputEvent::pointer(InputEvent::Type::PointerUp, 300, 130));
  EXPECT_FLOAT_EQ(slider.value(), 0.5f);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);
}

TEST_F(ScrollViewTest, NothingIsDrawnOutsideTheViewport) {
  auto& renderer = UiRenderer::install(scene.world, SdlCanvas::offscreen(1000, 500));
  renderer.clearColor = Color::rgb(0, 0, 0);
  renderer.render();
  auto shot = renderer.canvas().capture();
  EXPECT_EQ(shot->pixel(300, 390), 0x0000FFFFu);  // the fifth row, inside
  EXPECT_EQ(shot->pixel(300, 420), 0x000000FFu);  // the sixth row would be here
}

}  // namespace
}  // namespace zv
