/*
 * Sends pointer, key and quit events through the EventSystem of a small scene and checks which
 * button reacts. Most tests place buttons with the fixture's helper, press at pointer coordinates
 * and compare the recorded clicks in order. Boxes are placed with y up from the bottom while
 * pointers count y down from the top, so pointer y is 500 minus canvas y. Events passed to
 * dispatch or click act at once; posted ones wait for the next frame.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "UiScene.h"
#include "engine/Log.h"
#include "platform/sdl/SdlCanvas.h"
#include "ui/Button.h"
#include "ui/EventSystem.h"
#include "ui/FadeGroup.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/UiRenderer.h"

namespace zv {
namespace {

// A 1000 x 500 canvas; pointer coordinates are pixels from the top-left.
class EventSystemTest : public ::testing::Test {
 protected:
  // The scene is declared before input because the event system is looked up through the scene's
  // world.
  EventSystemTest() : scene(1000, 500), input(EventSystem::of(scene.world)) {}

  Button& button(const std::string& name, float x, float y, float w, float h, Object* parent = nullptr) {
    Object& o = scene.box(name, x, y, w, h, parent);
    o.addComponent<Image>();
    auto& b = o.addComponent<Button>();
    // The name is captured by value, since the parameter may be gone by the time the click comes.
    b.onClick.add([this, name] { clicks.push_back(name); });
    return b;
  }

  test::UiScene scene;
  EventSystem& input;
  std::vector<std::string> clicks;
};

TEST_F(EventSystemTest, APressAndReleaseOverAButtonClicksIt) {
  button("Vote", 100, 100, 200, 100);  // canvas y 100..200 is pointer y 300..400
  input.click(150, 350);
  input.click(150, 150);  // above it
  EXPECT_EQ(clicks, std::vector<std::string>{"Vote"});
}

TEST_F(EventSystemTest, TheTopmostOfOverlappingButtonsGetsThePress) {
  button("Below", 100, 100, 200, 100);
  // The later sibling lies on top. The two share x 150 to 300, so x 200 hits both and x 120 only
  // the first.
  button("Above", 150, 100, 200, 100);
  input.click(200, 350);  // both
  input.click(120, 350);  // only the lower one
  EXPECT_EQ(clicks, (std::vector<std::string>{"Above", "Below"}));
}

TEST_F(EventSystemTest, APanelAboveShieldsTheButtonUnlessItLetsRaysThrough) {
  button("Vote", 100, 100, 200, 100);
  // The panel has an Image but no Button: it has nothing to click, yet as a raycast target it
  // still swallows the press.
  auto& panel = scene.box("Panel", 0, 0, 1000, 500).addComponent<Image>();
  input.click(150, 350);
  EXPECT_TRUE(clicks.empty());
  panel.raycastTarget = false;
  input.click(150, 350);
  EXPECT_EQ(clicks, std::vector<std::string>{"Vote"});
}

TEST_F(EventSystemTest, WhatCannotBeSeenOrUsedTakesNoPress) {
  struct Case {
    const char* name;
    float alpha;
    bool blocks;
    bool interactable;
  };
  // Each case changes one field from its permissive value, so a failure names the field
  // responsible.
  const Case cases[] = {
      {"faded out", 0.0f, true, true},
      {"not blocking", 1.0f, false, true},
      {"non-interactable group", 1.0f, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Object& group = scene.box(std::string("Group ") + c.name, 0, 0, 1000, 500);
    auto& fade = group.addComponent<FadeGroup>();
    fade.alpha = c.alpha;
    fade.blocksRaycasts = c.blocks;
    fade.interactable = c.interactable;
    // As a child of the group the button inherits its fade settings; its own stay at their
    // defaults.
    Button& inside = button(c.name, 100, 100, 200, 100, &group);
    EXPECT_EQ(input.selectableAt(150, 350), nullptr);
    // Both are switched off so that this round's objects cannot be hit in the next one.
    inside.object().setActive(false);
    group.setActive(false);
  }
}

TEST_F(EventSystemTest, ANonInteractableButtonOnTopNeitherClicksNorPassesThePress) {
  button("Below", 100, 100, 200, 100);
  Button& above = button("Above", 100, 100, 200, 100);
  above.interactable = false;
  input.click(150, 350);
  EXPECT_TRUE(clicks.empty());
  // A direct press from code is refused as well, not just one from the pointer.
  EXPECT_FALSE(above.press());
}

TEST_F(EventSystemTest, ReleasingAwayFromTheButtonCancelsTheClick) {
  Button& vote = button("Vote", 100, 100, 200, 100);
  input.dispatch(InputEvent::pointer(InputEvent::Type::PointerDown, 150, 350));
  EXPECT_TRUE(vote.isPressed());
  // x 600 is outside the button's 100 to 300, so the release finds nothing there to click.
  input.dispatch(InputEvent::pointer(InputEvent::Type::PointerMove, 600, 350));
  input.dispatch(InputEvent::pointer(InputEvent::Type::PointerUp, 600, 350));
  EXPECT_TRUE(clicks.empty());
  EXPECT_FALSE(vote.isPressed());
}

TEST_F(EventSystemTest, APressWhoseReleaseNeverCameEndsWithoutAClick) {
  Button& first = button("First", 100, 100, 200, 100);
  button("Second", 400, 100, 200, 100);
  input.dispatch(InputEvent::pointer(InputEvent::Type::PointerDown, 150, 350));
  // A second press arrives with no release for the first. The first button must let go of its
  // pressed state, and only the second one clicks.
  input.click(450, 350);
  EXPECT_FALSE(first.isPressed());
  EXPECT_EQ(clicks, std::vector<std::string>{"Second"});
}

TEST_F(EventSystemTest, ALabelOnAButtonDoesNotStopThePress) {
  Button& vote = button("Vote", 100, 100, 200, 100);
  // The caption covers the whole button and lies above it, so the press has to get from the label
  // to the button beneath.
  scene.box("Caption", 0, 0, 200, 100, &vote.object()).addComponent<Text>().text = "Vota";
  input.click(150, 350);
  EXPECT_EQ(clicks, std::vector<std::string>{"Vote"});
}

TEST_F(EventSystemTest, RotatedButtonsAreHitOnTheirTurnedShape) {
  Button& turned = button("Turned", 450, 200, 100, 100);  // centred at canvas (500, 250)
  auto& rt = *turned.object().getComponent<RectTransform>();
  rt.pivot = {0.5f, 0.5f};
  rt.anchoredPosition = {500, 250};
  rt.localEulerAngles.z = 45;
  // Half the diagonal of a 100-unit square is about 70.7, so a point 65 from the centre is inside
  // the diamond although the unturned box ends at 50. The next point is 45 off on both axes; 45 +
  // 45 = 90 exceeds 70.7, so it misses.
  EXPECT_EQ(input.selectableAt(500, 250 - 65), &turned) << "a corner of the diamond, outside the unturned box";
  EXPECT_EQ(input.selectableAt(455, 205), nullptr) << "a corner of the unturned box";
}

TEST_F(EventSystemTest, PointerCoordinatesFollowTheTargetSize) {
  button("Vote", 100, 100, 200, 100);
  // Pointer positions are scaled by 1000 / 500 = 2, which takes (75, 175) to (150, 350).
  input.setTargetSize(500, 250);  // the canvas shown at half size
  input.click(75, 175);
  EXPECT_EQ(clicks, std::vector<std::string>{"Vote"});
}

TEST_F(EventSystemTest, PointerCoordinatesFollowTheRenderersCanvasWhenNoSizeIsGiven) {
  button("Vote", 100, 100, 200, 100);
  UiRenderer::install(scene.world, SdlCanvas::offscreen(2000, 1000));  // drawn at twice the size
  // Halved to canvas scale this is (150, 350), inside the button.
  input.click(300, 700);
  EXPECT_EQ(clicks, std::vector<std::string>{"Vote"});
}

TEST_F(EventSystemTest, QueuedEventsArriveInTheNextFrame) {
  button("Vote", 100, 100, 200, 100);
  // Press and release are queued together and must both be handled, in this order, within one
  // frame to make a click.
  input.post(InputEvent::pointer(InputEvent::Type::PointerDown, 150, 350));
  input.post(InputEvent::pointer(InputEvent::Type::PointerUp, 150, 350));
  EXPECT_TRUE(clicks.empty());
  scene.world.advance(1.0 / 60);
  EXPECT_EQ(clicks, std::vector<std::string>{"Vote"});
}

TEST_F(EventSystemTest, TheBackKeyIsDownForOneFrameAndQuitStopsTheWorld) {
  std::vector<Key> announced;
  input.onKeyDown.add([&](const InputEvent& e) { announced.push_back(e.key); });
  input.post(InputEvent::keyDown(Key::Back));
  scene.world.advance(1.0 / 60);
  // The key still reads as down after the frame that delivered it and is cleared by the following
  // one.
  EXPECT_TRUE(input.getKeyDown(Key::Back));
  EXPECT_EQ(announced, std::vector<Key>{Key::Back});
  scene.world.advance(1.0 / 60);
  EXPECT_FALSE(input.getKeyDown(Key::Back));

  InputEvent quit;
  quit.type = InputEvent::Type::Quit;
  input.dispatch(quit);
  EXPECT_TRUE(scene.world.quitRequested());
}

TEST_F(EventSystemTest, AFailingClickActionIsLoggedNotThrown) {
  ScopedLogCapture log;
  Button& vote = button("Vote", 100, 100, 200, 100);
  // The helper has already added a recording listener; this one throws after it, inside the event
  // dispatch.
  vote.onClick.add([] { throw std::runtime_error("no server"); });
  EXPECT_NO_THROW(input.click(150, 350));
  EXPECT_TRUE(log->contains(LogLevel::Error, "no server"));
}

}  // namespace
}  // namespace zv
