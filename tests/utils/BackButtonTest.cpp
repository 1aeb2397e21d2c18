/*
 * Runs the stack of actions behind the native back button: adding, replacing, removing, pressing
 * and blocking. The stack and its blocked flag are static state in Utils, which outlives a test,
 * so the fixture resets both before each one. Its actions are bound to two panels that write into
 * one shared list; a test stacks some, presses back and reads from the list what ran and in which
 * order.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/World.h"
#include "engine/BaseClass.h"
#include "utils/Utils.h"

// Utils.h keeps the text library behind its sources: including it brings no ICU type along.
#if defined(U_ICU_VERSION_MAJOR_NUM)
#error "utils/Utils.h pulls ICU into every includer"
#endif

using zv::LogLevel;
using zv::Utils;

namespace {

using Strings = std::vector<std::string>;

// Something a back press closes; notes which of its methods ran.
struct Panel {
  std::string name;
  // Not owned: both panels point at the fixture's list, which keeps their calls in one order.
  Strings* ran;
  void Close() { ran->push_back(name + ".Close"); }
  void Open() { ran->push_back(name + ".Open"); }
  void Back() { ran->push_back(name + ".Back"); }
};

// A component, unlike Panel, so its object can be destroyed while an action still refers to it.
struct Popup : zv::BaseClass {
  int closed = 0;
  void Dismiss() { ++closed; }
};

// Keeps its value from test to test; a check for 0 holds as long as no earlier test has run
// quitApp.
int freeCalls = 0;
void quitApp() { ++freeCalls; }

class BackButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Utils::RemoveAllNativeBackButtonOp();
    Utils::setBackButtonBlocked(false);
  }
  // The stacked actions refer to panels inside the fixture, so they must go before it does.
  void TearDown() override { Utils::RemoveAllNativeBackButtonOp(); }

  // Presses until the stack is empty: what ran, top first.
  Strings drain() {
    // Needs an unblocked button: a blocked press leaves the stack as it is and the loop would
    // never end.
    ran.clear();
    while (!Utils::isBackButtonEmpty()) Utils::onNativeBackButton();
    return ran;
  }

  // The order of these members matters: the panels take the address of ran, and the actions are
  // bound to the panels.
  Strings ran;
  Panel first{"first", &ran}, second{"second", &ran};
  Utils::Action A = Utils::Action::bind<&Panel::Close>(first);
  // Same method as A on another object, to show that sameness goes by the method alone.
  Utils::Action AOnOther = Utils::Action::bind<&Panel::Close>(second);
  Utils::Action B = Utils::Action::bind<&Panel::Open>(second);
  Utils::Action C = Utils::Action::bind<&Panel::Back>(first);
};

}  // namespace

TEST_F(BackButtonTest, ActionsKnowTheMethodTheyCall) {
  EXPECT_TRUE(A.callsSameMethodAs(AOnOther));
  EXPECT_FALSE(A.callsSameMethodAs(B));
  EXPECT_EQ(A.methodName(), "Close");
  EXPECT_EQ(Utils::Action::of<&quitApp>().methodName(), "quitApp");
  EXPECT_TRUE(Utils::Action::of<&quitApp>().callsSameMethodAs(Utils::Action::of<&quitApp>()));
  // Two different lambdas count as the same method when their names match; the next check shows
  // that a name does not make a lambda equal to a bound method.
  EXPECT_TRUE(Utils::Action("next", [] {}).callsSameMethodAs(Utils::Action("next", [] {})));
  EXPECT_FALSE(Utils::Action("Close", [] {}).callsSameMethodAs(A));
  AOnOther();
  EXPECT_EQ(ran, Strings{"second.Close"});
}

TEST_F(BackButtonTest, SameMethodIsNotStackedTwiceInARow) {
  Utils::AddNativeBackButtonOp(A);
  // Dropped, because the top already calls Close; the action that stays is the one on first.
  Utils::AddNativeBackButtonOp(AOnOther);
  EXPECT_EQ(drain(), Strings{"first.Close"});

  Utils::AddNativeBackButtonOp(A);
  Utils::AddNativeBackButtonOp(B);
  // Accepted this time, since Open now lies between the two Close actions.
  Utils::AddNativeBackButtonOp(AOnOther);
  EXPECT_EQ(drain(), (Strings{"second.Close", "second.Open", "first.Close"}));
}

TEST_F(BackButtonTest, SubstitutionSwapsTheTop) {
  Utils::AddNativeBackButtonOp(A);
  Utils::AddNativeBackButtonOp(B);
  Utils::Action removed = Utils::AddNativeBackButtonOp(C, true);
  EXPECT_TRUE(removed.callsSameMethodAs(B));
  EXPECT_EQ(drain(), (Strings{"first.Back", "first.Close"}));

  // Replacing the top with the method below it leaves the stack one shorter.
  Utils::AddNativeBackButtonOp(A);
  Utils::AddNativeBackButtonOp(B);
  // B leaves first, which uncovers A; AOnOther calls the same method as A and is not added.
  removed = Utils::AddNativeBackButtonOp(AOnOther, true);
  EXPECT_TRUE(removed.callsSameMethodAs(B));
  EXPECT_EQ(drain(), Strings{"first.Close"});

  // Without substitution nothing is taken off, so the returned action is empty.
  EXPECT_FALSE(Utils::AddNativeBackButtonOp(A));
}

TEST_F(BackButtonTest, PressesRunTheLatestFirstAndLogTheCount) {
  zv::ScopedLogCapture log;
  Utils::AddNativeBackButtonOp(A);
  Utils::AddNativeBackButtonOp(B);
  Utils::AddNativeBackButtonOp(C);
  // One press more than there are actions: the last finds an empty stack and just logs 0. The
  // count is logged before the action leaves, hence 3, 2, 1, 0.
  for (int i = 0; i < 4; ++i) Utils::onNativeBackButton();
  EXPECT_EQ(ran, (Strings{"first.Back", "second.Open", "first.Close"}));
  Strings lines;
  for (const auto& entry : log->entries()) lines.push_back(entry.message);
  EXPECT_EQ(lines, (Strings{">>> Native Back button 3 Blocked: False", ">>> Native Back button 2 Blocked: False",
                            ">>> Native Back button 1 Blocked: False", ">>> Native Back button 0 Blocked: False"}));
  EXPECT_EQ(log->count(LogLevel::Info), 4u);
}

TEST_F(BackButtonTest, BlockedPressOnlyLogs) {
  zv::ScopedLogCapture log;
  Utils::AddNativeBackButtonOp(A);
  Utils::setBackButtonBlocked(true);
  Utils::onNativeBackButton();
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(Utils::isBackButtonEmpty());
  EXPECT_TRUE(log->contains(LogLevel::Info, ">>> Native Back button 1 Blocked: True"));
}

TEST_F(BackButtonTest, ActionThatAddsItselfAgainEndsOnTop) {
  int runs = 0;
  Utils::Action again;
  // Captured by reference, because again is still empty when the lambda is made; a copy would add
  // an empty action.
  again = Utils::Action("again", [&] {
    if (++runs == 1) Utils::AddNativeBackButtonOp(again);
  });
  Utils::AddNativeBackButtonOp(A);
  Utils::AddNativeBackButtonOp(again);
  Utils::onNativeBackButton();
  EXPECT_EQ(runs, 1);
  Utils::onNativeBackButton();
  // A second run proves that an action leaves the stack before it runs. Were it still on top,
  // adding it again would be dropped as a repeat.
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(drain(), Strings{"first.Close"});
}

TEST_F(BackButtonTest, RemoveLastAndRemoveAll) {
  zv::ScopedLogCapture log;
  Utils::AddNativeBackButtonOp(A);
  Utils::AddNativeBackButtonOp(B);
  Utils::Action last = Utils::RemoveLastNativeBackButtonOp();
  EXPECT_TRUE(last.callsSameMethodAs(B));
  EXPECT_TRUE(log->contains(LogLevel::Info, "Remove last op Open"));
  // Removing hands the action back without running it.
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(drain(), Strings{"first.Close"});

  Utils::AddNativeBackButtonOp(A);
  Utils::AddNativeBackButtonOp(B);
  Utils::RemoveAllNativeBackButtonOp();
  EXPECT_TRUE(Utils::isBackButtonEmpty());
}

TEST_F(BackButtonTest, TakingFromAnEmptyStackFailsBeforeAnythingHappens) {
  zv::ScopedLogCapture log;
  EXPECT_THROW(Utils::RemoveLastNativeBackButtonOp(), std::logic_error);
  EXPECT_THROW(Utils::AddNativeBackButtonOp(A, true), std::logic_error);
  EXPECT_THROW(Utils::AddNativeBackButtonOp(Utils::Action{}), std::invalid_argument);
  // The refused calls have neither stacked A nor logged a line.
  EXPECT_TRUE(Utils::isBackButtonEmpty());
  EXPECT_TRUE(log->entries().empty());
}

TEST_F(BackButtonTest, ActionOnADestroyedComponentIsSkipped) {
  zv::World world;
  auto& popupObject = world.createObject("Popup");
  auto& popup = popupObject.addComponent<Popup>();
  Utils::AddNativeBackButtonOp(Utils::Action::bind<&Popup::Dismiss>(popup));
  // The same method again, so it is not stacked and a single press below empties the stack.
  Utils::AddNativeBackButtonOp(Utils::Action::bind<&Popup::Dismiss>(popup));
  world.destroy(popupObject);
  // destroy takes effect at the end of a frame, so one has to pass before the press.
  world.advance(0.1);
  zv::ScopedLogCapture log;
  Utils::onNativeBackButton();
  EXPECT_TRUE(Utils::isBackButtonEmpty());
  EXPECT_TRUE(log->contains(LogLevel::Warning, "Action Dismiss skipped: its object was destroyed"));
  EXPECT_EQ(freeCalls, 0);
  Utils::AddNativeBackButtonOp(Utils::Action::of<&quitApp>());
  Utils::onNativeBackButton();
  EXPECT_EQ(freeCalls, 1);
}
