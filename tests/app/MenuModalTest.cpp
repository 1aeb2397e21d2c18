/*
 * Checks the side menu on the companion's screens: how it slides in and out, what its entries do
 * and how several menus coexist. Each test starts on the start screen with splash and tutorial
 * already gone, opens the menu by a tap or a direct call, and runs frames to follow it. Refs to
 * the menu and to screens serve as life signs, since they turn false once the object is destroyed.
 */
#include <gtest/gtest.h>

#include <string>

#include "CompanionScreensFixture.h"
#include "app/screens/DefaultScreen.h"
#include "app/screens/MenuModal.h"
#include "ui/RectTransform.h"

namespace zv {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class MenuModalTest : public test::CompanionScreensFixture {
 protected:
  // The base fixture is complete before start() runs, so binding the manager reference in the
  // initialiser is sound. The tutorial is closed and given 0.6 s to go, as the tests press what
  // lies beneath it.
  MenuModalTest() : manager(start(GameScreens::StartScreen)) {
    world.runFor(4.0);  // past the splash
    tap("TutorialClose");
    world.runFor(0.6);
  }

  MenuModal& openMenu() {
    tap("MenuButton");
    auto* menu = dynamic_cast<MenuModal*>(manager.currentModal.get());
    EXPECT_NE(menu, nullptr);
    return *menu;
  }
  GameScreens shown() const { return manager.currentScreen->screenType; }

  // Runs frames until the menu is gone; how long that took.
  double untilGone(const Ref<ModalScreen>& menu) {
    // The menu must come in as a Ref, which is how its end is noticed. The 2 s cap turns a menu
    // that stays into a wrong duration instead of an endless loop.
    const double from = world.time();
    while (menu && world.time() - from < 2.0) world.advance(kFrame);
    return world.time() - from;
  }

  ScreenManager& manager;
};

TEST_F(MenuModalTest, SlidesInFromTheLeftInAFifthOfASecond) {
  MenuModal& menu = openMenu();
  EXPECT_EQ(menu.RT->anchoredPosition.x, -700.0f);
  world.runFor(0.1);
  EXPECT_GT(menu.RT->anchoredPosition.x, -700.0f);
  EXPECT_LT(menu.RT->anchoredPosition.x, 0.0f);
  // The extra frame covers rounding in the summed frame times. The exact comparison with 0 then
  // requires the slide to land on its end value.
  world.runFor(0.1 + kFrame);
  EXPECT_EQ(menu.RT->anchoredPosition.x, 0.0f);
}

TEST_F(MenuModalTest, EachEntryShowsItsScreenWithTheMenuAboveItWhileItSlidesOut) {
  struct Case {
    const char* entry;
    GameScreens from;
    GameScreens to;
  };
  const Case cases[] = {
      {"MenuInventory", GameScreens::InvestigationScreen, GameScreens::InventoryScreen},
      {"MenuInvestigation", GameScreens::InventoryScreen, GameScreens::InvestigationScreen},
      {"MenuStart", GameScreens::InventoryScreen, GameScreens::StartScreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    manager.ChangeScreen(c.from);
    world.runFor(0.1);
    Ref<GameScreen> before = manager.currentScreen;
    MenuModal& menu = openMenu();
    // The reference in menu dangles once the slide out ends, so the waiting below goes through
    // this Ref.
    Ref<ModalScreen> alive(&menu);
    world.runFor(0.3);
    tap(c.entry);
    EXPECT_EQ(shown(), c.to);
    Object& newScreen = manager.currentScreen->object();
    EXPECT_GT(menu.object().siblingIndex(), newScreen.siblingIndex()) << "drawn above the new screen";
    world.advance(kFrame);
    EXPECT_FALSE(before) << "the old screen is gone after the frame";
    EXPECT_TRUE(alive);
    EXPECT_GT(menu.object().siblingIndex(), manager.currentScreen->object().siblingIndex());
    // One frame has already run since the tap, so it is added back before comparing with the 0.2 s
    // slide.
    EXPECT_NEAR(untilGone(alive) + kFrame, 0.2, kFrame + 1e-9);
  }
}

TEST_F(MenuModalTest, TheEntryOfTheShownScreenOnlySlidesTheMenuOut) {
  manager.ChangeScreen(GameScreens::InventoryScreen);
  world.runFor(0.1);
  Ref<GameScreen> inventory = manager.currentScreen;
  // Drops what entering the inventory has just sent, so that the last check sees only requests
  // caused by the menu entry.
  takeSent();
  Ref<ModalScreen> menu(&openMenu());
  for (const char* entry : {"MenuStart", "MenuInventory", "MenuInvestigation"}) {
    EXPECT_EQ(menu->object().findChild(std::string("Panel/") + entry + "/Marker") != nullptr,
              std::string(entry) == "MenuInventory")
        << entry << ": only the shown screen's entry is marked";
  }
  world.runFor(0.3);
  tap("MenuInventory");
  EXPECT_NEAR(untilGone(menu), 0.2, kFrame + 1e-9);
  EXPECT_TRUE(inventory) << "no new screen";
  EXPECT_EQ(manager.currentScreen, inventory);
  EXPECT_TRUE(takeSent().empty()) << "the inventory was not entered again";
}

TEST_F(MenuModalTest, TwoPressesOpenTwoMenusThatCloseOnTheirOwn) {
  // OpenMenu is called directly, twice and without a frame between, so the second menu opens
  // before the first has moved.
  auto* button = world.find("MenuButton")->getComponent<DefaultScreen>();
  button->OpenMenu();
  Ref<ModalScreen> first = manager.currentModal;
  button->OpenMenu();
  Ref<ModalScreen> second = manager.currentModal;
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_NE(first, second);
  world.runFor(0.3);
  tap("MenuClose");  // the top one's
  world.runFor(0.2 + kFrame);
  EXPECT_FALSE(second);
  EXPECT_TRUE(first);
  tap("MenuClose");
  world.runFor(0.2 + kFrame);
  EXPECT_FALSE(first);
}

TEST_F(MenuModalTest, EveryScreenHasTheMenuButton) {
  for (GameScreens screen : {GameScreens::InventoryScreen, GameScreens::InvestigationScreen, GameScreens::StartScreen}) {
    SCOPED_TRACE(toString(screen));
    manager.ChangeScreen(screen);
    world.runFor(0.1);
    Ref<ModalScreen> menu(&openMenu());
    EXPECT_EQ(manager.currentModal->screenType, ModalScreens::MenuModal);
    world.runFor(0.5);  // slid in: a finger can reach its close control only once it is on the screen
    tap("MenuClose");
    world.runFor(0.3);
    EXPECT_FALSE(menu);
  }
}

}  // namespace
}  // namespace zv
