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

  // A finger pressed on the named object near its right end, moved left by distance before it lets go.
  void swipeLeft(const std::string& name, float distance) {
    const auto centre = visibleCentre(world, name);
    ASSERT_TRUE(centre) << name;
    const float from = centre->x + 300;
    events.dispatch(InputEvent::pointer(InputEvent::Type::PointerDown, from, centre->y));
    events.dispatch(InputEvent::pointer(InputEvent::Type::PointerMove, from - distance / 2, centre->y));
    events.dispatch(InputEvent::pointer(InputEvent::Type::PointerUp, from - distance, centre->y));
  }
};

TEST_F(StartScreenTest, AFirstStartShowsTheSplashAboveTheTutorialThenTheTutorialUntilClosed) {
  start(GameScreens::StartScreen);
  world.advance(kFrame);
  EXPECT_TRUE(settings().has(TutorialAnimation::WatchedKey));
  Ref<Object> tutorial(world.find("Tutorial"));
  Ref<Object> splash(world.find("Splash"));
  ASSERT_TRUE(tutorial);
  ASSERT_TRUE(splash);
  world.runFor(1.0);
  tap("TutorialClose");  // the splash lies on top and takes the tap
  world.runFor(0.6);
  EXPECT_TRUE(tutorial);
  world.runFor(1.5);
  EXPECT_FALSE(splash) << "gone 3 s after the start";

  swipeLeft("TutorialSwipe", 900);  // it ends well past the hint's left edge: a swipe, not a tap
  Ref<Object> swipe(world.find("TutorialSwipe"));
  world.runFor(0.5 + kFrame);
  EXPECT_FALSE(swipe) << "a swipe across the hint removes it";
  EXPECT_TRUE(tutorial);
  tap("TutorialClose");
  world.runFor(0.5 + kFrame);
  EXPECT_FALSE(tutorial);
  EXPECT_TRUE(visible("OpenMenuCall"));
}

TEST_F(StartScreenTest, ALaterStartShowsTheSplashButNoTutorial) {
  settings().setInt(TutorialAnimation::WatchedKey, 1);
  start(GameScreens::StartScreen);
  Ref<Object> tutorial(world.find("Tutorial"));
  world.advance(kFrame);
  EXPECT_FALSE(tutorial);
  EXPECT_TRUE(world.find("Splash"));
}

TEST_F(StartScreenTest, ComingBackFromTheMenuShowsNoSplash) {
  settings().setInt(TutorialAnimation::WatchedKey, 1);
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

}  // namespace
}  // namespace zv
