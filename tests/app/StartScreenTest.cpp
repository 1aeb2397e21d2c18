/*
 * Runs the start screen in simulated time and checks which of the splash, the tutorial and its
 * swipe hint exist at each moment. The setting under TutorialAnimation::WatchedKey decides the
 * tutorial, so tests that want a later start write it before calling start(). Taps and swipes go
 * in as pointer events, and the tests then advance the world past the half-second removals. A
 * Ref<Object> taken earlier turns false once its object is destroyed, which is how disappearance
 * is observed.
 */
#include <gtest/gtest.h>

#include "CompanionScreensFixture.h"
#include "app/animations/TutorialAnimation.h"
#include "engine/Settings.h"
#include "ui/FadeGroup.h"

namespace zv {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class StartScreenTest : public test::CompanionScreensFixture {
 protected:
  Settings& settings() { return *world.service<Settings>(); }

  // A finger pressed on the named object, moved by (dx, dy) before it lets go.
  void swipe(const std::string& name, Vector2 from, float dx, float dy) {
    // `from` is an offset from the object's visible centre, not a screen position: {300, 0} with
    // dx -900 presses 300 right of the centre, moves through 150 left of it and lifts 600 left of
    // it.
    const auto centre = visibleCentre(world, name);
    ASSERT_TRUE(centre) << name;
    const float x = centre->x + from.x, y = centre->y + from.y;
    events.dispatch(InputEvent::pointer(InputEvent::Type::PointerDown, x, y));
    events.dispatch(InputEvent::pointer(InputEvent::Type::PointerMove, x + dx / 2, y + dy / 2));
    events.dispatch(InputEvent::pointer(InputEvent::Type::PointerUp, x + dx, y + dy));
  }
};

TEST_F(StartScreenTest, AFirstStartShowsTheSplashAboveTheTutorialThenTheTutorialUntilClosed) {
  start(GameScreens::StartScreen);
  world.advance(kFrame);
  // One frame is enough to record the tutorial as watched, even though the splash still covers it.
  EXPECT_TRUE(settings().has(TutorialAnimation::WatchedKey));
  Ref<Object> tutorial(world.find("Tutorial"));
  Ref<Object> splash(world.find("Splash"));
  ASSERT_TRUE(tutorial);
  ASSERT_TRUE(splash);
  world.runFor(1.0);
  tap("TutorialClose");  // the splash lies on top and takes the tap
  // Longer than the 0.5 s a closing tutorial needs, so finding it alive afterwards proves the tap
  // never reached its button.
  world.runFor(0.6);
  EXPECT_TRUE(tutorial);
  world.runFor(1.5);
  EXPECT_FALSE(splash) << "gone 3 s after the start";

  // Each swipe ends well past the hint's edge: a swipe, not a tap.
  swipe("TutorialSwipe", {300, 0}, -900, 0);
  Ref<Object> hint(world.find("TutorialSwipe"));
  world.runFor(0.5 + kFrame);
  EXPECT_FALSE(hint) << "a swipe across the hint removes it";
  EXPECT_TRUE(tutorial);
  tap("TutorialClose");
  world.runFor(0.5 + kFrame);
  EXPECT_FALSE(tutorial);
  EXPECT_TRUE(visible("OpenMenuCall"));
}

TEST_F(StartScreenTest, ALaterStartShowsTheSplashButNoTutorial) {
  settings().setInt(TutorialAnimation::WatchedKey, 1);
  start(GameScreens::StartScreen);
  // Looked up before the first frame, so the check below holds both for a tutorial never built and
  // for one removed during that frame.
  Ref<Object> tutorial(world.find("Tutorial"));
  world.advance(kFrame);
  EXPECT_FALSE(tutorial);
  EXPECT_TRUE(world.find("Splash"));
}

TEST_F(StartScreenTest, ComingBackFromTheMenuShowsNoSplash) {
  settings().setInt(TutorialAnimation::WatchedKey, 1);
  // Starting on the inventory makes the menu the way into the start screen, the case in which the
  // splash must stay away.
  ScreenManager& manager = start(GameScreens::InventoryScreen);
  world.runFor(0.5);
  tap("MenuButton");
  world.runFor(0.3);
  tap("MenuStart");
  EXPECT_EQ(manager.currentScreen->screenType, GameScreens::StartScreen);
  world.advance(kFrame);
  EXPECT_EQ(world.find("Splash"), nullptr);
  EXPECT_EQ(world.find("Tutorial"), nullptr);
  tap("OpenMenuCall");
  EXPECT_EQ(manager.currentModal->screenType, ModalScreens::MenuModal) << "the call to action opens the menu";
}

// The hint shows a finger moving up, as the inventory scrolls; a swipe that way or sideways, ending
// well outside the hint, hides it.
struct SwipeCase {
  // Becomes the suffix of the generated test's name, so it must be unique and made of letters,
  // digits or underscores.
  const char* name;
  Vector2 from;
  float dx, dy;
};

class TutorialSwipeTest : public StartScreenTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(TutorialSwipeTest, ASwipeAcrossTheHintHidesIt) {
  const SwipeCase& gesture = GetParam();
  start(GameScreens::StartScreen);
  world.runFor(3.1);  // past the splash
  Ref<Object> hint(world.find("TutorialSwipe"));
  ASSERT_TRUE(hint);
  swipe("TutorialSwipe", gesture.from, gesture.dx, gesture.dy);
  world.runFor(0.5 + kFrame);
  EXPECT_FALSE(hint);
  EXPECT_TRUE(world.find("Tutorial"));
}

INSTANTIATE_TEST_SUITE_P(Gestures, TutorialSwipeTest,
                         ::testing::Values(SwipeCase{"Left", {300, 0}, -900, 0},
                                           SwipeCase{"Up", {0, 100}, 0, -400}),
                         [](const auto& swipe) { return std::string(swipe.param.name); });

}  // namespace
}  // namespace zv
