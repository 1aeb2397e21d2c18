/*
 * Drives a slider as a user or a script would: a test sends pointer events through the world's
 * event system or sets a value from code, then checks the slider's value, the anchors of its fill
 * and handle, and the notices it sent. The fixture's listeners write presses, releases and new
 * values into two lists, so a test can check both their order and their number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiScene.h"
#include "ui/EventSystem.h"
#include "ui/Image.h"
#include "ui/Slider.h"

namespace zv {
namespace {

// A 400-pixel track from canvas x 100 to 500, pointer y 450 on a 1000 x 500 canvas.
class SliderTest : public ::testing::Test {
 protected:
  SliderTest() : scene(1000, 500), input(EventSystem::of(scene.world)) {
    // Pointer y counts down from the top and the box's y up from the bottom: y 450 is 500 - 450 =
    // 50 up, inside the track's 30 to 70.
    Object& track = scene.box("Slider", 100, 30, 400, 40);
    track.addComponent<Image>();
    slider = &track.addComponent<Slider>();
    fill = &scene.world.createObject("Fill", &track).addComponent<RectTransform>();
    handle = &scene.world.createObject("Handle", &track).addComponent<RectTransform>();
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->onPress.add([this] { events.push_back("press"); });
    slider->onRelease.add([this] { events.push_back("release"); });
    slider->onValueChanged.add([this](float v) { values.push_back(v); });
  }

  void pointer(InputEvent::Type type, float x) { input.dispatch(InputEvent::pointer(type, x, 450)); }

  test::UiScene scene;
  EventSystem& input;
  Slider* slider = nullptr;
  RectTransform* fill = nullptr;
  RectTransform* handle = nullptr;
  std::vector<std::string> events;
  std::vector<float> values;
};

TEST_F(SliderTest, DraggingSetsTheValueBetweenPressAndRelease) {
  // The value is the pointer's share of the track: (200 - 100) / 400 = 0.25, and 400 gives 300 /
  // 400 = 0.75.
  pointer(InputEvent::Type::PointerDown, 200);
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);
  pointer(InputEvent::Type::PointerMove, 400);
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);
  pointer(InputEvent::Type::PointerMove, 900);  // past the end, off the track
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
  pointer(InputEvent::Type::PointerUp, 900);
  pointer(InputEvent::Type::PointerMove, 100);  // after release: no effect
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"press", "release"}));
  // The press itself already changes the value, so it sends a notice as the moves do; the move
  // after release adds none.
  EXPECT_EQ(values, (std::vector<float>{0.25f, 0.75f, 1.0f}));
}

TEST_F(SliderTest, ValuesFromCodeAreClampedAndMoveFillAndHandle) {
  slider->setValue(1.5f);
  EXPECT_EQ(slider->value(), 1.0f);
  slider->setValue(-2.0f);
  EXPECT_EQ(slider->value(), 0.0f);
  // Setting without notice still moves the anchors checked below, but adds no third entry to the
  // values.
  slider->setValueWithoutNotify(0.4f);
  EXPECT_EQ(values, (std::vector<float>{1.0f, 0.0f}));
  EXPECT_FLOAT_EQ(fill->anchorMin.x, 0.0f);
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.4f);
  EXPECT_FLOAT_EQ(handle->anchorMin.x, 0.4f);
  EXPECT_FLOAT_EQ(handle->anchorMax.x, 0.4f);
  // The silent call above already left the value at 0.4, so setting it again is no change.
  slider->setValue(0.4f);
  EXPECT_EQ(values.size(), 2u) << "no change, no notice";
}

TEST_F(SliderTest, RightToLeftCountsFromTheRightEdge) {
  slider->direction = Slider::Direction::RightToLeft;
  pointer(InputEvent::Type::PointerDown, 200);
  // The same press that gives 0.25 from the left gives 1 - 0.25 = 0.75 here, and the fill covers
  // the right part, from 0.25 to 1.
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);
  EXPECT_FLOAT_EQ(fill->anchorMin.x, 0.25f);
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 1.0f);
}

TEST_F(SliderTest, ANonInteractableSliderIgnoresThePointer) {
  slider->interactable = false;
  pointer(InputEvent::Type::PointerDown, 300);
  pointer(InputEvent::Type::PointerUp, 300);
  EXPECT_EQ(slider->value(), 0.0f);
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace zv
