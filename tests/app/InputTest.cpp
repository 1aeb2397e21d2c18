#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/alert/NativeAlert.h"
#include "app/input/InputScript.h"
#include "app/input/InputScriptPlayer.h"
#include "app/input/SimulatedAudience.h"
#include "app/input/Taps.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/EventSystem.h"
#include "ui/FadeGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/ScrollView.h"

namespace zv {
namespace {

// The times 3.5, 1, 2, 1 must come out as 1, 1, 2, 3.5. Two numbers after tap are a point; "Clue
// 7" is a name although it ends in a number, and the spaces before its comment are not part of it.
TEST(InputScript, ReadsTapsByNameAndPointAndTheBackKeyInTimeOrder) {
  auto actions = parseInputScript(
      "# a comment line\n"
      "3.5 tap Clue 7   # names may hold spaces\n"
      "\n"
      "1 tap 540 960\n"
      "2 back\n"
      "1 tap AlertButton\n");
  ASSERT_EQ(actions.size(), 4u);
  EXPECT_EQ(actions[0].describe(), "tap 540 960");
  EXPECT_EQ(actions[1].describe(), "tap AlertButton") << "ties keep the file's order";
  EXPECT_EQ(actions[2].kind, InputAction::Kind::Back);
  EXPECT_EQ(actions[3].name, "Clue 7");
  EXPECT_DOUBLE_EQ(actions[3].time, 3.5);
}

TEST(InputScript, NamesTheLineAndTheProblem) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"soon tap AlertButton", "s:1: \"soon\" is not a time"},
      {"-1 back", "s:1: \"-1\" is not a time"},
      {"1", "s:1: an action (tap or back) must follow the time"},
      {"\n1 tap", "s:2: tap needs an object name or X Y"},
      {"1 back now", "s:1: back takes nothing after it"},
      {"1 tap 2000 10", "s:1: the point is outside the 1080 x 1920 screen"},
      {"1 swipe left", "s:1: unknown action \"swipe\""},
  };
  for (const auto& [text, message] : cases) {
    try {
      parseInputScript(text, "s");
      // Reached only when nothing was thrown; without it an accepted text would pass unnoticed.
      ADD_FAILURE() << text << " was accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

// A button of the given size at the centre of its parent, counting its clicks.
Button& centredButton(World& world, Object& parent, const std::string& name, float w, float h, int& clicks) {
  Object& o = world.createObject(name, &parent);
  o.addComponent<RectTransform>().place({0.5f, 0.5f}, {0, 0}, {w, h});
  o.addComponent<Image>();
  auto& button = o.addComponent<Button>();
  // The counter is held by reference, so it must live as long as the button can be clicked.
  button.onClick.add([&clicks] { ++clicks; });
  return button;
}

class TapTest : public ::testing::Test {
 protected:
  TapTest() {
    events = &EventSystem::of(world);
    // Positions are in the logical screen's units, so an object in the middle of the 1080 x 1920
    // screen has its centre at 540, 960.
    events->setTargetSize(kLogicalWidth, kLogicalHeight);
    World::ConstructionScope scope(world);
    canvas = &world.createObject("Canvas");
    canvas->addComponent<Canvas>();
  }
  ScopedLogCapture log;
  World world;
  EventSystem* events = nullptr;
  Object* canvas = nullptr;
};

TEST_F(TapTest, ATapLandsOnWhatIsOnTopAtTheObjectsVisibleCentre) {
  int below = 0, cover = 0;
  centredButton(world, *canvas, "Target", 400, 200, below);
  // The same spot, covered by a later sibling: the finger presses the cover.
  Button& top = centredButton(world, *canvas, "Cover", 100, 100, cover);
  world.advance(1.0 / 60);
  auto centre = visibleCentre(world, "Target");
  ASSERT_TRUE(centre);
  EXPECT_NEAR(centre->x, 540, 0.5);
  EXPECT_NEAR(centre->y, 960, 0.5);
  // The result says that Target had a visible centre to tap, not that Target took the press: here
  // it is true and the cover gets the click.
  EXPECT_TRUE(tapObject(world, *events, "Target"));
  EXPECT_EQ(below, 0);
  EXPECT_EQ(cover, 1);

  top.object().setActive(false);
  EXPECT_FALSE(visibleCentre(world, "Cover")) << "inactive";
  EXPECT_TRUE(tapObject(world, *events, "Target"));
  EXPECT_EQ(below, 1);
}

TEST_F(TapTest, FadedOutOrLeavingObjectsAreNotVisible) {
  int clicks = 0;
  Button& faded = centredButton(world, *canvas, "Faded", 100, 100, clicks);
  faded.object().addComponent<FadeGroup>().alpha = 0;
  Button& leaving = centredButton(world, *canvas, "Leaving", 100, 100, clicks);
  // No frame follows, so the object is still waiting to be destroyed and must already count as
  // gone.
  world.destroy(leaving.object());
  EXPECT_FALSE(visibleCentre(world, "Faded"));
  EXPECT_FALSE(visibleCentre(world, "Leaving"));
  EXPECT_FALSE(visibleCentre(world, "Nobody"));
  EXPECT_FALSE(tapObject(world, *events, "Nobody"));
}

// A finger presses only what it sees: an element scrolled out of a clipping view, or placed off
// the screen, is not found (a tap on it would press whatever lies there instead).
TEST_F(TapTest, WhatIsScrolledOutOfViewOrOffTheScreenIsNotVisible) {
  int near = 0, far = 0, outside = 0;
  // The view is 400 high over content of 1600. Near lies 100 below the content's top and Far 100
  // above its bottom, 1400 apart, so the two can never be in view together.
  Object& viewport = world.createObject("Viewport", canvas);
  viewport.addComponent<RectTransform>().place({0.5f, 0.5f}, {0, 0}, {400, 400});
  auto& scroll = viewport.addComponent<ScrollView>();
  Object& content = world.createObject("Content", &viewport);
  scroll.content = &content.addComponent<RectTransform>();
  scroll.content->place({0.5f, 0.5f}, {0, 0}, {400, 1600});
  auto button = [&](const std::string& name, Vector2 anchor, Vector2 position, int& clicks) {
    Object& o = world.createObject(name, &content);
    o.addComponent<RectTransform>().place(anchor, position, {200, 100});
    o.addComponent<Image>();
    o.addComponent<Button>().onClick.add([&clicks] { ++clicks; });
  };
  button("Near", {0.5f, 1.0f}, {0, -100}, near);
  button("Far", {0.5f, 0.0f}, {0, 100}, far);
  // Built in the middle and then moved 2000 to the right, which puts its centre at 2540 on a
  // screen 1080 wide.
  centredButton(world, *canvas, "Outside", 100, 100, outside).object().getComponent<RectTransform>()->place(
      {0.5f, 0.5f}, {2000, 0}, {100, 100});
  world.advance(1.0 / 60);
  scroll.scrollToStart();

  EXPECT_TRUE(tapObject(world, *events, "Near"));
  EXPECT_EQ(near, 1);
  EXPECT_FALSE(visibleCentre(world, "Far")) << "scrolled out of the view";
  EXPECT_FALSE(tapObject(world, *events, "Outside"));
  // The refused taps must not have pressed anything either.
  EXPECT_EQ(far + outside, 0);

  // Only 1600 - 400 = 1200 can be scrolled, so the rest of the 2000 must be cut off; otherwise Far
  // would be carried out of view too.
  scroll.scrollBy({0, 2000});  // to the other end
  EXPECT_FALSE(visibleCentre(world, "Near"));
  EXPECT_TRUE(tapObject(world, *events, "Far"));
  EXPECT_EQ(far, 1);
}

// On a clock of 1/60 s steps, "2 back" is played in the 120th frame, not a frame late.
TEST(InputScriptPlayerTest, PlaysEachActionInTheFirstFrameAtItsTimeAndSkipsTapsOnNothing) {
  World world;
  auto& events = EventSystem::of(world);
  ScopedLogCapture log;
  InputScriptPlayer::install(world, events, parseInputScript("1 tap Nobody\n2 back\n"));
  // The loop ends at the first "back" line and gives up after 180 frames, which leaves 0 and fails
  // the check. Adding 1/60 up 120 times need not give exactly 2, so the expected 120 also shows
  // that rounding does not delay the action by a frame.
  int backFrame = 0;
  for (int frame = 1; frame <= 180 && backFrame == 0; ++frame) {
    world.advance(1.0 / 60);
    if (log->contains(LogLevel::Info, "back")) backFrame = frame;
  }
  EXPECT_EQ(backFrame, 120);
  EXPECT_TRUE(log->contains(LogLevel::Warning, "input line 1: nothing named Nobody is visible; tap skipped"));
}

// The simulated member, on the virtual clock: a vote tapped 1 to 5 s after the modal shows, an
// alert answered 1 to 3 s after it shows, the same times for the same seed.
struct Taken {
  // Times count from the moment the modal and the alert appear. An empty time, or the option -1,
  // means that it never happened.
  std::optional<double> voteAt;
  std::optional<double> alertAt;
  int option = -1;
};

Taken simulate(std::uint32_t seed, SimulatedAudience::Voter voter) {
  World world;
  auto& events = EventSystem::of(world);
  events.setTargetSize(kLogicalWidth, kLogicalHeight);
  Taken taken;
  Object* root = nullptr;
  {
    World::ConstructionScope scope(world);
    root = &world.createObject("Canvas");
    root->addComponent<Canvas>();
  }
  Object& canvas = *root;
  SimulatedAudience::install(world, events, {voter, true, seed});
  // A second passes before anything appears, so a pause wrongly counted from the installation
  // would come out too short. The callbacks take off the same 1.0.
  world.advance(1.0);
  // Plain objects with the names the audience looks for take the place of the real modal, and
  // their buttons record the choice.
  Object& modal = world.createObject("VotingModal(Clone)", &canvas);
  modal.addComponent<RectTransform>().stretch();
  for (int option = 0; option < 2; ++option) {
    Object& button = world.createObject("VoteOption" + std::to_string(option), &modal);
    // Option 0 sits at a quarter of the width and option 1 at three quarters, so neither covers
    // the other.
    button.addComponent<RectTransform>().place({0.25f + 0.5f * option, 0.5f}, {0, 0}, {300, 300});
    button.addComponent<Image>();
    button.addComponent<Button>().onClick.add([&taken, &world, option] {
      taken.voteAt = world.time() - 1.0;
      taken.option = option;
    });
  }
  NativeAlert::Show(world, "Titolo", "Messaggio", "OK", [&](const std::string&) { taken.alertAt = world.time() - 1.0; });
  // Eight seconds is past the latest vote at 5 s and the latest alert answer at 3 s, so what is
  // still empty afterwards was not going to happen.
  for (int frame = 0; frame < 8 * 60; ++frame) world.advance(1.0 / 60);
  return taken;
}

TEST(SimulatedAudienceTest, VotesAndAnswersAlertsAfterSeededPausesThroughTaps) {
  for (std::uint32_t seed : {1u, 2u, 3u, 42u, 4096u}) {
    SCOPED_TRACE(seed);
    Taken taken = simulate(seed, SimulatedAudience::Voter::Second);
    ASSERT_TRUE(taken.voteAt);
    ASSERT_TRUE(taken.alertAt);
    EXPECT_EQ(taken.option, 1);
    EXPECT_GE(*taken.voteAt, 1.0 - 1e-6);
    // The alert covers the vote until it is answered: then the vote follows at once.
    EXPECT_LE(*taken.voteAt, std::max(5.0, *taken.alertAt) + 1.0 / 60 + 1e-6);
    EXPECT_GE(*taken.alertAt, 1.0 - 1e-6);
    // A tap falls in the first frame at or after its time, hence the extra 1/60; the 1e-6 allows
    // for rounding in the summed steps.
    EXPECT_LE(*taken.alertAt, 3.0 + 1.0 / 60 + 1e-6);
    Taken again = simulate(seed, SimulatedAudience::Voter::Second);
    // Compared without a tolerance: the same seed over the same steps must give exactly the same
    // times.
    EXPECT_EQ(again.voteAt, taken.voteAt);
    EXPECT_EQ(again.alertAt, taken.alertAt);
  }
  EXPECT_EQ(simulate(1, SimulatedAudience::Voter::First).option, 0);
  EXPECT_EQ(simulate(1, SimulatedAudience::Voter::None).option, -1);
  std::set<int> randomChoices;
  // The seeds are fixed, so the outcome is the same on each run and not a matter of luck.
  for (std::uint32_t seed = 1; seed <= 12; ++seed) randomChoices.insert(simulate(seed, SimulatedAudience::Voter::Random).option);
  EXPECT_EQ(randomChoices, (std::set<int>{0, 1})) << "a random voter takes both sides over a dozen seeds";
}

}  // namespace
}  // namespace zv
