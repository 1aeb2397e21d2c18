/*
 * Checks the app's own alert dialog: alerts queue up and show one at a time, block presses on what
 * lies beneath, and log their text and the button pressed. Show only asks for an alert, so the
 * tests advance a frame before reading or tapping it, and another after a tap before looking for
 * the next one. The fixture supplies a world with a full-screen button below, whose press count
 * reveals any tap that gets through.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/alert/NativeAlert.h"
#include "app/input/Taps.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/EventSystem.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

namespace zv {
namespace {

class NativeAlertTest : public ::testing::Test {
 protected:
  NativeAlertTest() {
    events = &EventSystem::of(world);
    // The event system gets the logical size as its target, so taps such as (100, 100) are in the
    // same units as the layout.
    events->setTargetSize(kLogicalWidth, kLogicalHeight);
    // The app below: one button over the whole screen, on a canvas of its own.
    World::ConstructionScope scope(world);
    Object& canvas = world.createObject("AppCanvas");
    canvas.addComponent<Canvas>();
    Object& below = world.createObject("Below", &canvas);
    below.addComponent<RectTransform>().stretch();
    below.addComponent<Image>();
    below.addComponent<Button>().onClick.add([this] { ++pressesBelow; });
  }

  // Keeps Info entries alone, so exact comparisons cover the alert's own lines and are not upset
  // by messages of other levels.
  std::vector<std::string> infoLines() {
    std::vector<std::string> lines;
    for (const auto& entry : log->entries()) {
      if (entry.level == LogLevel::Info) lines.push_back(entry.message);
    }
    return lines;
  }

  // Declared before the world, so it is built first and destroyed last and also captures what the
  // world logs while being torn down.
  ScopedLogCapture log;
  World world;
  EventSystem* events = nullptr;
  int pressesBelow = 0;
};

TEST_F(NativeAlertTest, AlertsShowOneAtATimeInTheOrderAsked) {
  std::vector<std::string> answers;
  NativeAlert::Show(world, "Uno", "primo", "OK", [&](const std::string& c) { answers.push_back("uno " + c); });
  NativeAlert::Show(world, "Due", "secondo", "Va bene", [&](const std::string& c) { answers.push_back("due " + c); });
  world.advance(1.0 / 60);
  NativeAlert& alert = NativeAlert::of(world);
  EXPECT_EQ(alert.shownTitle(), "Uno");
  // The alert on show is not counted: of two asked for, one is waiting.
  EXPECT_EQ(alert.waiting(), 1u);

  ASSERT_TRUE(tapObject(world, *events, NativeAlert::ButtonName));
  EXPECT_EQ(answers, std::vector<std::string>{"uno OK"});
  world.advance(1.0 / 60);
  EXPECT_EQ(alert.shownTitle(), "Due");
  ASSERT_TRUE(tapObject(world, *events, NativeAlert::ButtonName));
  world.advance(1.0 / 60);
  EXPECT_EQ(answers, (std::vector<std::string>{"uno OK", "due Va bene"}));
  EXPECT_FALSE(alert.isShowing());
  EXPECT_FALSE(visibleCentre(world, NativeAlert::ButtonName)) << "no button left once both are answered";
  EXPECT_EQ(infoLines(), (std::vector<std::string>{"alert \"Uno\": primo", "alert pressed \"OK\"",
                                                   "alert \"Due\": secondo", "alert pressed \"Va bene\""}));
}

TEST_F(NativeAlertTest, TheAlertTakesThePressesMeantForTheAppBelowButTheFrameGoesOn) {
  // A null callback is allowed for an alert whose answer nobody needs.
  NativeAlert::Show(world, "Attenzione", "messaggio", "OK", nullptr);
  world.advance(1.0 / 60);
  tapAt(*events, 100, 100);  // outside the dialog, on the backdrop
  EXPECT_EQ(pressesBelow, 0);
  // The alert must not stop the world: one advance still counts as exactly one frame while it is
  // open.
  const long frames = world.frameCount();
  world.advance(1.0 / 60);
  EXPECT_EQ(world.frameCount(), frames + 1);
  EXPECT_TRUE(NativeAlert::of(world).isShowing());

  ASSERT_TRUE(tapObject(world, *events, NativeAlert::ButtonName));
  world.advance(1.0 / 60);
  // The same point now reaches the button, which proves that the earlier tap was held back by the
  // alert and did not simply miss.
  tapAt(*events, 100, 100);
  EXPECT_EQ(pressesBelow, 1);
}

TEST_F(NativeAlertTest, AnAlertAskedForByAnAnswerWaitsBehindTheQueuedOnes) {
  std::vector<std::string> shown;
  // C is asked for while A's answer is being handled and B is already queued, so it has to take
  // its place behind B.
  NativeAlert::Show(world, "A", "a", "OK", [&](const std::string&) { NativeAlert::Show(world, "C", "c", "OK", nullptr); });
  NativeAlert::Show(world, "B", "b", "OK", nullptr);
  NativeAlert& alert = NativeAlert::of(world);
  // Each round draws the next alert, notes its title and answers it, so three rounds must empty
  // the queue.
  for (int i = 0; i < 3; ++i) {
    world.advance(1.0 / 60);
    shown.push_back(alert.shownTitle());
    ASSERT_TRUE(tapObject(world, *events, NativeAlert::ButtonName)) << i;
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_FALSE(alert.isShowing());
}

TEST_F(NativeAlertTest, AnAlertAskedForByTheLastAnswerShowsOnce) {
  // Here the queue is empty when the answer asks for B. That request and the step to the next
  // alert must not both put up a dialog, which the child count and the single log line for B
  // confirm.
  NativeAlert::Show(world, "A", "a", "OK", [&](const std::string&) { NativeAlert::Show(world, "B", "b", "OK", nullptr); });
  world.advance(1.0 / 60);
  ASSERT_TRUE(tapObject(world, *events, NativeAlert::ButtonName));
  world.advance(1.0 / 60);
  NativeAlert& alert = NativeAlert::of(world);
  EXPECT_EQ(alert.shownTitle(), "B");
  EXPECT_EQ(alert.object().childCount(), 1u) << "one dialog drawn";
  EXPECT_EQ(infoLines(), (std::vector<std::string>{"alert \"A\": a", "alert pressed \"OK\"", "alert \"B\": b"}));
}

// Titles and messages may come from outside (a push): each alert stays one log line.
TEST_F(NativeAlertTest, TextFromOutsideCannotBreakOrForgeLogLines) {
  // The message carries a real newline followed by text shaped like a log entry, as well as a tab,
  // and title and button carry quotes. The log must hold them as two-character escapes, written
  // with doubled backslashes in the expected literals.
  NativeAlert::Show(world, "Atto \"II\"", "uno\n[    9.000] screen InvestigationScreen\tfine", "O\"K", nullptr);
  world.advance(1.0 / 60);
  ASSERT_TRUE(tapObject(world, *events, NativeAlert::ButtonName));
  EXPECT_EQ(infoLines(), (std::vector<std::string>{
                             "alert \"Atto \\\"II\\\"\": uno\\n[    9.000] screen InvestigationScreen\\tfine",
                             "alert pressed \"O\\\"K\""}));
}

}  // namespace
}  // namespace zv
