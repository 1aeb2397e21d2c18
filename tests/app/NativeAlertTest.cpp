/*
 * Checks a queue of modal alerts drawn inside the app's own world: order, blocking of presses,
 * duplicates, overflow, holding and layout. Each test asks for alerts, advances the world by a
 * frame so that the dialog is drawn, then taps its button by name, which runs the answer and ends
 * that alert. Two witnesses tell what happened: a full-screen button below the alert, which counts
 * the presses that get past it, and the captured log, where showing and pressing each leave one
 * line.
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
#include "ui/Text.h"

namespace zv {
namespace {

// The button below covers the whole screen, so a tap the alert does not take raises pressesBelow
// wherever it lands.
class NativeAlertTest : public ::testing::Test {
 protected:
  NativeAlertTest() {
    events = &EventSystem::of(world);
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

  // Keeps the order of logging. Tests compare the whole list, so an extra or repeated line fails
  // as surely as an absent one.
  std::vector<std::string> infoLines() {
    std::vector<std::string> lines;
    for (const auto& entry : log->entries()) {
      if (entry.level == LogLevel::Info) lines.push_back(entry.message);
    }
    return lines;
  }

  // Declared before the world, so it is built first and destroyed last, and covers lines logged
  // while the world is set up or torn down.
  ScopedLogCapture log;
  World world;
  EventSystem* events = nullptr;
  int pressesBelow = 0;
};

// The second alert is asked for before the first has been drawn. waiting() leaves out the one
// showing, so two alerts give 1.
TEST_F(NativeAlertTest, AlertsShowOneAtATimeInTheOrderAsked) {
  std::vector<std::string> answers;
  NativeAlert::Show(world, "Uno", "primo", "OK", [&](const std::string& c) { answers.push_back("uno " + c); });
  NativeAlert::Show(world, "Due", "secondo", "Va bene", [&](const std::string& c) { answers.push_back("due " + c); });
  world.advance(1.0 / 60);
  NativeAlert& alert = NativeAlert::of(world);
  EXPECT_EQ(alert.shownTitle(), "Uno");
  EXPECT_EQ(alert.waiting(), 1u);

  ASSERT_TRUE(tapObject(world, *events, NativeAlert::ButtonName));
  // The answer runs inside the tap, before another frame, and receives the label of the pressed
  // button.
  EXPECT_EQ(answers, std::vector<std::string>{"uno OK"});
  world.advance(1.0 / 60);
  // The next dialog is looked for after a frame, once it has been drawn.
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
  // A null callback is allowed: the press then only closes the alert.
  NativeAlert::Show(world, "Attenzione", "messaggio", "OK", nullptr);
  world.advance(1.0 / 60);
  tapAt(*events, 100, 100);  // outside the dialog, on the backdrop
  EXPECT_EQ(pressesBelow, 0);
  // An alert does not stop the world while it is open: advancing still counts a frame.
  const long frames = world.frameCount();
  world.advance(1.0 / 60);
  EXPECT_EQ(world.frameCount(), frames + 1);
  EXPECT_TRUE(NativeAlert::of(world).isShowing());

  ASSERT_TRUE(tapObject(world, *events, NativeAlert::ButtonName));
  world.advance(1.0 / 60);
  // The same point as before. Now that the alert is answered, the press reaches the button below.
  tapAt(*events, 100, 100);
  EXPECT_EQ(pressesBelow, 1);
}

TEST_F(NativeAlertTest, AnAlertAskedForByAnAnswerWaitsBehindTheQueuedOnes) {
  std::vector<std::string> shown;
  // A's answer asks for C while B is already waiting, so C goes behind B and does not take the
  // place A leaves.
  NativeAlert::Show(world, "A", "a", "OK", [&](const std::string&) { NativeAlert::Show(world, "C", "c", "OK", nullptr); });
  NativeAlert::Show(world, "B", "b", "OK", nullptr);
  NativeAlert& alert = NativeAlert::of(world);
  for (int i = 0; i < 3; ++i) {
    world.advance(1.0 / 60);
    shown.push_back(alert.shownTitle());
    ASSERT_TRUE(tapObject(world, *events, NativeAlert::ButtonName)) << i;
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"A", "B", "C"}));
  // Checked without another frame: the press on the last alert ends the showing by itself.
  EXPECT_FALSE(alert.isShowing());
}

TEST_F(NativeAlertTest, AnAlertAskedForByTheLastAnswerShowsOnce) {
  // Here the queue is empty when the answer asks for B, so B is requested while the press on A is
  // still being handled. It must not be shown once by that request and again when the press
  // finishes.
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
  // The message carries a line break followed by what looks like a log stamp. Written raw, it
  // would read as a separate entry; quotes, line breaks and tabs are therefore expected as
  // escapes, in the button's label too.
  NativeAlert::Show(world, "Atto \"II\"", "uno\n[    9.000] screen InvestigationScreen\tfine", "O\"K", nullptr);
  world.advance(1.0 / 60);
  ASSERT_TRUE(tapObject(world, *events, NativeAlert::ButtonName));
  EXPECT_EQ(infoLines(), (std::vector<std::string>{
                             "alert \"Atto \\\"II\\\"\": uno\\n[    9.000] screen InvestigationScreen\\tfine",
                             "alert pressed \"O\\\"K\""}));
}


// A push flood: a thousand notifications leave the alert showing and the newest few waiting, so
// a few presses clear them; every one dropped says so in the log.
TEST_F(NativeAlertTest, AFloodKeepsTheAlertShowingAndTheNewestFewDroppingTheOldestWaiting) {
  // The numbers make the titles differ, since identical alerts would be merged and nothing would
  // overflow.
  for (int i = 0; i < 1000; ++i) NativeAlert::Show(world, "Avviso " + std::to_string(i), "testo", "OK", nullptr);
  world.advance(1.0 / 60);
  NativeAlert& alert = NativeAlert::of(world);
  EXPECT_EQ(alert.waiting(), NativeAlert::MaxWaiting);
  std::vector<std::string> shown;
  while (alert.isShowing()) {
    shown.push_back(alert.shownTitle());
    ASSERT_TRUE(tapObject(world, *events, NativeAlert::ButtonName));
    world.advance(1.0 / 60);
  }
  // Avviso 0 holds the screen and is not dropped, although no frame had run during the flood. Each
  // later one pushes out the oldest waiting, which leaves 997 to 999.
  EXPECT_EQ(shown, (std::vector<std::string>{"Avviso 0", "Avviso 997", "Avviso 998", "Avviso 999"}));
  std::size_t dropped = 0;
  for (const auto& entry : log->entries()) dropped += entry.message.find("dropped: more than 3 alerts waiting") != std::string::npos;
  // 1000 asked for, less one showing and three waiting, leaves 996, each with a log line of its
  // own.
  EXPECT_EQ(dropped, 996u);
}

// Six requests hold only two different alerts: one shows and one waits.
TEST_F(NativeAlertTest, AnAlertIdenticalToOneShowingOrWaitingIsShownOnce) {
  int answered = 0;
  for (int i = 0; i < 3; ++i) {
    NativeAlert::Show(world, "ATTENZIONE", "scansiona", "OK", [&](const std::string&) { ++answered; });
    NativeAlert::Show(world, "Novità", "atto II", "OK", nullptr);
  }
  world.advance(1.0 / 60);
  NativeAlert& alert = NativeAlert::of(world);
  EXPECT_EQ(alert.waiting(), 1u);
  ASSERT_TRUE(tapObject(world, *events, NativeAlert::ButtonName));
  // The callbacks of the merged repeats are not called; the one alert shown gives one answer.
  EXPECT_EQ(answered, 1);
  // Once answered, the same alert may come again: it is news again.
  NativeAlert::Show(world, "ATTENZIONE", "scansiona", "OK", nullptr);
  // Still 1 without a frame in between: the press moved the second alert up to showing, and the
  // new request took the waiting place.
  EXPECT_EQ(alert.waiting(), 1u);
}

// An open vote outranks an alert: the alert waits out of sight and comes back when the vote goes.
TEST_F(NativeAlertTest, WhileHeldTheAlertWaitsOutOfSightAndTakesNoPresses) {
  bool voteOpen = true;
  NativeAlert& alert = NativeAlert::of(world);
  // The condition reads voteOpen by reference, so the test opens and closes the vote by changing
  // the variable and advancing one frame.
  alert.holdWhile = [&] { return voteOpen; };
  NativeAlert::Show(world, "Novità", "atto II", "OK", nullptr);
  world.advance(1.0 / 60);
  EXPECT_FALSE(visibleCentre(world, NativeAlert::ButtonName));
  tapAt(*events, 540, 960);
  EXPECT_EQ(pressesBelow, 1) << "the app below takes the press";
  // The log line belongs to the showing and not to the request, so a held alert leaves none yet.
  EXPECT_TRUE(infoLines().empty()) << "not shown yet";
  voteOpen = false;
  world.advance(1.0 / 60);
  EXPECT_TRUE(visibleCentre(world, NativeAlert::ButtonName));
  // Shown, then held again (a vote opens): hidden, still there.
  voteOpen = true;
  world.advance(1.0 / 60);
  EXPECT_FALSE(visibleCentre(world, NativeAlert::ButtonName));
  // Being hidden does not count as answered: isShowing() stays true while the button is out of
  // sight.
  EXPECT_TRUE(alert.isShowing());
}

// The upright box around the first object of that name, from the smallest and largest corner
// coordinates. y grows upwards, so y is the bottom edge and y + height the top. An unknown name
// records a failure and returns an empty box, because ASSERT cannot be used in a function that
// returns a value.
Rect canvasBox(World& world, const std::string& name) {
  for (RectTransform* rt : world.findObjectsOfType<RectTransform>()) {
    if (rt->object().name() != name) continue;
    const auto corners = rt->canvasCorners();
    float left = corners[0].x, right = corners[0].x, bottom = corners[0].y, top = corners[0].y;
    for (const auto& c : corners) {
      left = std::min(left, c.x), right = std::max(right, c.x), bottom = std::min(bottom, c.y), top = std::max(top, c.y);
    }
    return {left, bottom, right - left, top - bottom};
  }
  ADD_FAILURE() << "no " << name;
  return {};
}

// Long texts get room of their own: the title above the message above the button, all on the
// screen; their labels shrink what still does not fit, and a novel is cut.
TEST_F(NativeAlertTest, LongTextsStayInsideTheirPartsOfTheCard) {
  const std::string longTitle = "UN TITOLO MOLTO LUNGO CHE NON STA IN UNA RIGA SOLA DELLA CARTA";
  std::string novel;
  // Adds up to 3,890 characters: ten words of 8, ninety of 9 and three hundred of 10, spaces
  // included.
  for (int i = 0; i < 400; ++i) novel += "parola" + std::to_string(i) + " ";
  NativeAlert::Show(world, longTitle, novel, "OK", nullptr);
  world.advance(1.0 / 60);
  const Rect title = canvasBox(world, "AlertTitle");
  const Rect message = canvasBox(world, "AlertMessage");
  const Rect button = canvasBox(world, NativeAlert::ButtonName);
  const Rect card = canvasBox(world, "AlertDialog");
  // With y upwards, the bottom of the upper part must not lie below the top of the lower one.
  EXPECT_GE(title.y, message.y + message.height) << "the title ends above the message";
  EXPECT_GE(message.y, button.y + button.height) << "the message ends above the button";
  EXPECT_GT(title.height, 100.0f) << "room for two lines of title";
  EXPECT_GE(card.y, 0.0f);
  EXPECT_LE(card.y + card.height, 1920.0f);
  for (Text* label : world.findObjectsOfType<Text>()) {
    if (label->object().name() == "AlertTitle" || label->object().name() == "AlertMessage") {
      // A smallest font size above zero is what tells that the label may shrink its text to fit.
      EXPECT_GT(label->minFontSize, 0) << label->object().name();
    }
    if (label->object().name() == "AlertMessage") {
      EXPECT_LT(label->text.size(), novel.size());
      // The ellipsis is one character but three bytes in UTF-8, hence the last three of the
      // string.
      EXPECT_EQ(label->text.substr(label->text.size() - 3), "…");
    }
  }
}

}  // namespace
}  // namespace zv
