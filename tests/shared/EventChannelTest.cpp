/*
 * Pins down how an event channel walks its listeners: from the last registered to the first, while
 * responses may add, remove or disable listeners, throw, or raise the channel again. Listeners are
 * wired through Listen.h, and each records its name in a shared list, so the order of names is the
 * order of calls. The last test checks the channels that carry a value.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/World.h"
#include "shared/GameEvent.h"
#include "shared/GameIntEvent.h"
#include "shared/GameStringEvent.h"
#include "shared/Listen.h"

namespace zv {
namespace {

using ::testing::ElementsAre;

struct EventChannelTest : ::testing::Test {
  // Declared before world so that it outlives the listeners, whose responses write to it.
  std::vector<std::string> calls;
  World world;
  std::shared_ptr<GameEvent> channel = std::make_shared<GameEvent>();

  // A listener object named `name` whose response records its name.
  GameEventListener& listener(const std::string& name, bool active = true) {
    auto& object = world.createObject(name);
    object.setActive(active);
    return test::listen(object, channel, [this, name] { calls.push_back(name); });
  }
};

TEST_F(EventChannelTest, NoListenersRaisesNothing) {
  channel->Raise();
  EXPECT_TRUE(calls.empty());
}

TEST_F(EventChannelTest, LastRegisteredIsCalledFirst) {
  listener("A");
  listener("B");
  listener("C");
  channel->Raise();
  EXPECT_THAT(calls, ElementsAre("C", "B", "A"));
}

// Enabling already registered A, so the explicit call is the second registration.
TEST_F(EventChannelTest, EnabledTwiceIsHeldOnce) {
  auto& a = listener("A");
  channel->RegisterListener(&a);
  channel->Raise();
  EXPECT_THAT(calls, ElementsAre("A"));
  EXPECT_EQ(channel->listenerCount(), 1u);
}

TEST_F(EventChannelTest, ListenerThatDisablesItselfDuringARaise) {
  listener("A");
  auto& b = listener("B");
  listener("C");
  // Runs after the recording response added by the helper, so B still appears in the first raise
  // and is missing only from the second.
  b.Response.add([&b] { b.setEnabled(false); });
  channel->Raise();
  EXPECT_THAT(calls, ElementsAre("C", "B", "A"));
  calls.clear();
  channel->Raise();
  EXPECT_THAT(calls, ElementsAre("C", "A"));
}

TEST_F(EventChannelTest, ListenerAddedDuringARaiseIsCalledFromTheNextOne) {
  listener("A");
  listener("B");
  auto& c = listener("C");
  bool added = false;
  // C answers both raises; without the flag the second one would add another D.
  c.Response.add([&] {
    if (!added) listener("D");
    added = true;
  });
  channel->Raise();
  EXPECT_THAT(calls, ElementsAre("C", "B", "A"));
  calls.clear();
  channel->Raise();
  EXPECT_THAT(calls, ElementsAre("D", "C", "B", "A"));
}

// Disabling takes A out and enabling appends it: the list goes from A, B to B, A, and the walk
// starts at the end.
TEST_F(EventChannelTest, ReEnabledListenerMovesToTheFront) {
  auto& a = listener("A");
  listener("B");
  a.setEnabled(false);
  a.setEnabled(true);
  channel->Raise();
  EXPECT_THAT(calls, ElementsAre("A", "B"));
}

TEST_F(EventChannelTest, RemovingTwoOthersEndsTheWalkWithoutHarm) {
  auto& a = listener("A");
  auto& b = listener("B");
  auto& c = listener("C");
  // The list shrinks from three entries to one while C, the last of them, is being called, so the
  // walk must cope with positions that no longer exist.
  c.Response.add([&] {
    a.setEnabled(false);
    b.setEnabled(false);
  });
  channel->Raise();
  EXPECT_THAT(calls, ElementsAre("C"));
}

TEST_F(EventChannelTest, DestroyedListenerLeavesTheList) {
  auto& a = listener("A");
  world.destroy(a.object());
  // The test lets the world advance one step after destroy before it expects the listener to be
  // gone.
  world.advance(0.016);
  channel->Raise();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(channel->listenerCount(), 0u);
}

TEST_F(EventChannelTest, ListenerWithoutChannelIsNeverCalled) {
  auto& l = world.createObject("Lonely").addComponent<GameEventListener>();
  l.Response.add([this] { calls.push_back("lonely"); });
  channel->Raise();
  EXPECT_TRUE(calls.empty());
}

TEST_F(EventChannelTest, ErrorInAResponseStopsTheRaiseAndReachesTheRaiser) {
  listener("A");
  auto& b = listener("B");
  b.Response.add([] { throw std::runtime_error("bad response"); });
  listener("C");
  EXPECT_THROW(channel->Raise(), std::runtime_error);
  // B's name is there because its recording response ran before the throwing one; A's turn never
  // came.
  EXPECT_THAT(calls, ElementsAre("C", "B"));
}

TEST_F(EventChannelTest, NestedRaiseOfTheSameChannelCompletesFirst) {
  auto& a = listener("A");
  listener("B");
  int depth = 0;
  // The outer raise calls B, then A, whose response raises again and calls B and A once more. The
  // depth counter stops that inner A from raising a third time.
  a.Response.add([&] {
    if (depth++ == 0) channel->Raise();
  });
  channel->Raise();
  EXPECT_THAT(calls, ElementsAre("B", "A", "B", "A"));
}

TEST(ValueChannels, EveryListenerGetsTheVerySameValue) {
  World world;
  auto ints = std::make_shared<GameIntEvent>();
  auto strings = std::make_shared<GameStringEvent>();
  std::vector<std::int32_t> gotInts;
  std::vector<const std::string*> gotStrings;
  for (int i = 0; i < 2; ++i) {
    auto& object = world.createObject("L" + std::to_string(i));
    test::listen(object, ints, [&](std::int32_t v) { gotInts.push_back(v); });
    // Keeps the address, not the text, so the checks below can tell the caller's own string from a
    // copy.
    test::listen(object, strings, [&](const std::string& v) { gotStrings.push_back(&v); });
  }
  ints->Raise(-7);
  const std::string key = "voto_duca";
  strings->Raise(key);
  EXPECT_THAT(gotInts, ElementsAre(-7, -7));
  ASSERT_EQ(gotStrings.size(), 2u);
  EXPECT_EQ(gotStrings[0], &key);
  EXPECT_EQ(gotStrings[1], &key);
}

}  // namespace
}  // namespace zv
