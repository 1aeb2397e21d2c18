/*
 * Drives the delayed, frame-counted and repeating calls of Utils through simulated frames. Such
 * calls run as routines on a component: the launcher passed in, else the invoker that Utils
 * remembers, else a carrier object named CoRoutineCaller that is found or created. The fixture
 * hands its world to Utils before each test, and most actions note a label with the frame number,
 * so one list shows both order and timing. The later tests check what happens to routines when
 * their component, scene or world goes away.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/World.h"
#include "engine/BaseClass.h"
#include "utils/Utils.h"

using zv::BaseClass;
using zv::FrameStage;
using zv::Object;
using zv::Utils;
using zv::World;

namespace {

class SchedulingTest : public ::testing::Test {
 protected:
  // Utils keeps its world in static state, so without this it would still refer to the one of an
  // earlier test.
  void SetUp() override { Utils::setWorld(world); }

  // An action that notes its label with the frame it ran in.
  Utils::Action note(std::string label) {
    // The label is copied into the action, which may run frames after note has returned.
    return Utils::Action("note", [this, label] { calls.push_back(label + "@" + std::to_string(world.frameCount())); });
  }

  std::vector<Object*> carriers() const {
    std::vector<Object*> found;
    // Collects every match among the roots, so a carrier created twice would show up.
    for (auto* root : world.rootObjects()) {
      if (root->name() == "CoRoutineCaller") found.push_back(root);
    }
    return found;
  }

  World world;
  std::vector<std::string> calls;
};

using Strings = std::vector<std::string>;

}  // namespace

TEST_F(SchedulingTest, WaitFrameCountsFrameEnds) {
  // Marks the render stage of each frame, which shows whether a call ran before or after it.
  world.addFrameHook(FrameStage::Render, [this] { calls.push_back("render@" + std::to_string(world.frameCount())); });
  world.addFrameHook(FrameStage::Early, [this] {
    if (world.frameCount() != 1) return;
    Utils::CallWaitFrameCoroutine(note("one"));
    Utils::CallWaitFrameCoroutine(note("two"), 2);
    // A count of zero or less runs the action inside the call itself, so it is noted ahead of
    // "scheduled".
    Utils::CallWaitFrameCoroutine(note("zero"), 0);
    Utils::CallWaitFrameCoroutine(note("negative"), -3);
    calls.push_back("scheduled");
  });
  world.runFor(4.0 / 60.0);
  // The frame in which the call is made counts: one frame means the end of frame 1, after its
  // rendering, and two means the end of frame 2.
  EXPECT_EQ(calls, (Strings{"zero@1", "negative@1", "scheduled", "render@1", "one@1", "render@2", "two@2",
                            "render@3", "render@4"}));
}

TEST_F(SchedulingTest, WaitFrameBetweenFramesRunsAtTheEndOfTheNextOne) {
  Utils::CallWaitFrameCoroutine(note("one"));
  EXPECT_TRUE(calls.empty());
  world.advance(1.0 / 60.0);
  EXPECT_EQ(calls, Strings{"one@1"});
}

TEST_F(SchedulingTest, DelayNeverRunsInsideTheCall) {
  // Even a delay of zero waits for the next frame.
  Utils::CallDelayCoroutine(note("now"), 0.0f);
  EXPECT_TRUE(calls.empty());
  world.advance(0.125);
  EXPECT_EQ(calls, Strings{"now@1"});

  double calledAt = -1;
  Utils::CallDelayCoroutine(Utils::Action("at", [&] { calledAt = world.time(); }), 0.5f);
  world.runFor(1.0, 0.125);
  // The delay counts from the 0.125 already on the clock. Steps of 0.125 are exact in binary, so
  // the times can be compared without tolerance.
  EXPECT_DOUBLE_EQ(calledAt, 0.125 + 0.5);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(SchedulingTest, IntervalTicksAtOnceThenEveryIntervalUntilStopped) {
  std::vector<double> times;
  std::vector<int> numbers;
  // The first tick happens before this call returns, when first has no value yet; the action
  // therefore relies on the number it is given.
  std::int32_t first = Utils::CallIntervalCoroutine(
      [&](std::int32_t n) {
        times.push_back(world.time());
        numbers.push_back(n);
        // Stops the interval from within its own third tick, at 0.5.
        if (times.size() == 3) Utils::StopIntervalCoroutine(n);
      },
      0.25f);
  EXPECT_EQ(times, std::vector<double>{0.0});
  EXPECT_EQ(numbers, std::vector<int>{first});
  std::int32_t second = Utils::CallIntervalCoroutine(nullptr, 1.0f);
  EXPECT_EQ(second, first + 1);

  world.runFor(0.5, 0.125);
  EXPECT_EQ(times, (std::vector<double>{0.0, 0.25, 0.5}));
  EXPECT_EQ(Utils::intervalState(first), false);  // stopped, not yet seen by its routine
  world.runFor(0.25, 0.125);
  // The routine woke at 0.75, saw the flag and removed its entry without ticking again.
  EXPECT_EQ(Utils::intervalState(first), std::nullopt);
  world.runFor(1.0, 0.125);
  EXPECT_EQ(times.size(), 3u);
  EXPECT_EQ(numbers, (std::vector<int>{first, first, first}));

  // An interval without action only keeps time.
  EXPECT_EQ(Utils::intervalState(second), true);
  Utils::StopIntervalCoroutine(second);
  // Stopping twice is harmless, and the stop after the entry has gone does not bring it back.
  Utils::StopIntervalCoroutine(second);
  world.runFor(1.0, 0.125);
  EXPECT_EQ(Utils::intervalState(second), std::nullopt);
  Utils::StopIntervalCoroutine(second);
  EXPECT_EQ(Utils::intervalState(second), std::nullopt);
}

TEST_F(SchedulingTest, IntervalOfOneFrameTicksEveryFrame) {
  std::vector<long> frames;
  // 0.1f is slightly more than the step of 0.1, yet no frame may be missed. Frame 0 is the tick
  // inside the call.
  Utils::CallIntervalCoroutine([&](std::int32_t) { frames.push_back(world.frameCount()); }, 0.1f);
  world.runFor(0.5, 0.1);
  EXPECT_EQ(frames, (std::vector<long>{0, 1, 2, 3, 4, 5}));
}

TEST_F(SchedulingTest, StoppingAnUnknownIntervalChangesNothing) {
  std::int32_t running = Utils::CallIntervalCoroutine(nullptr, 0.5f);
  Utils::StopIntervalCoroutine(running + 1000);
  Utils::StopIntervalCoroutine(-7);
  // Stopping a number that was never given out must not create an entry for it.
  EXPECT_EQ(Utils::intervalState(running + 1000), std::nullopt);
  EXPECT_EQ(Utils::intervalState(-7), std::nullopt);
  EXPECT_EQ(Utils::intervalState(running), true);
}

TEST_F(SchedulingTest, CarrierIsCreatedOnceAndSurvivesSceneLoads) {
  ASSERT_TRUE(carriers().empty());
  Utils::CallDelayCoroutine(note("after load"), 0.25f);
  ASSERT_EQ(carriers().size(), 1u);
  Object* carrier = carriers()[0];
  EXPECT_TRUE(carrier->persistent());
  EXPECT_EQ(carrier->getComponents<BaseClass>().size(), 1u);
  EXPECT_EQ(&Utils::getCaller(), carrier->getComponent<BaseClass>());

  // The delay is still pending here; it must survive the load together with its carrier.
  world.loadScene([](World& w) { w.createObject("Scene"); });
  Utils::CallWaitFrameCoroutine(note("reused"));
  ASSERT_EQ(carriers().size(), 1u);
  EXPECT_EQ(carriers()[0], carrier);
  world.runFor(0.5, 0.125);
  // The delay of 0.25 is two steps of 0.125, hence frame 2.
  EXPECT_EQ(calls, (Strings{"reused@1", "after load@2"}));
  EXPECT_EQ(carrier->getComponents<BaseClass>().size(), 1u);
}

TEST_F(SchedulingTest, CarrierFoundInTheSceneGetsAComponentAndGoesWithItsScene) {
  Object& existing = world.createObject("CoRoutineCaller");
  zv::Component& caller = Utils::getCaller();
  EXPECT_EQ(&caller.object(), &existing);
  EXPECT_EQ(existing.getComponents<BaseClass>().size(), 1u);
  EXPECT_EQ(carriers().size(), 1u);
  // An object that was already there is used as it is and not made persistent, so the next load
  // takes it away.
  EXPECT_FALSE(existing.persistent());

  world.loadScene([](World&) {});
  // The remembered invoker notices that its component is gone; the next request then creates a
  // persistent carrier.
  EXPECT_FALSE(Utils::invoker);
  Utils::getCaller();
  ASSERT_EQ(carriers().size(), 1u);
  EXPECT_TRUE(carriers()[0]->persistent());
}

TEST_F(SchedulingTest, RoutinesEndWithTheirLauncher) {
  Object& panel = world.createObject("Panel");
  auto& launcher = panel.addComponent<BaseClass>();
  zv::Ref<zv::Component> launcherRef(&launcher);
  std::int32_t timer = 0;
  int ticks = 0;
  Utils::CallDelayCoroutine(note("delay"), 0.25f, &launcher);
  Utils::CallWaitFrameCoroutine(note("frame"), 2, &launcher);
  timer = Utils::CallIntervalCoroutine([&](std::int32_t) { ++ticks; }, 0.25f, &launcher);
  EXPECT_TRUE(carriers().empty());  // a live launcher needs no carrier

  world.destroy(panel);  // at the end of the coming frame, before any call is due
  world.runFor(1.0, 0.125);
  EXPECT_TRUE(calls.empty());
  // The one tick is the one made inside the call, before the panel was destroyed.
  EXPECT_EQ(ticks, 1);
  // Its routine is gone, so the entry stays with its running flag.
  EXPECT_EQ(Utils::intervalState(timer), true);

  // A destroyed launcher counts as none: the carrier runs the call.
  Utils::CallWaitFrameCoroutine(note("carrier"), 1, launcherRef);
  world.advance(0.125);
  // Eight frames of 0.125 have passed, so this is the ninth.
  EXPECT_EQ(calls, Strings{"carrier@9"});
}

TEST_F(SchedulingTest, DeactivatingTheLauncherStopsItsRoutines) {
  Object& panel = world.createObject("Panel");
  auto& launcher = panel.addComponent<BaseClass>();
  Utils::CallDelayCoroutine(note("delay"), 0.25f, &launcher);
  panel.setActive(false);
  world.runFor(0.5, 0.125);
  // Activating the panel again does not resume the routine; the delayed call is lost.
  panel.setActive(true);
  world.runFor(0.5, 0.125);
  EXPECT_TRUE(calls.empty());
}

TEST_F(SchedulingTest, InvokerSetByTheCallerIsUsedWhileItLives) {
  Object& own = world.createObject("Own");
  auto& mine = own.addComponent<BaseClass>();
  // A live invoker takes precedence, so no carrier is created for the call below.
  Utils::invoker = &mine;
  EXPECT_EQ(&Utils::getCaller(), &mine);
  Utils::CallDelayCoroutine(note("mine"), 0.25f);
  EXPECT_TRUE(carriers().empty());
  world.destroy(own);
  world.runFor(0.5, 0.125);
  // The call ended with its invoker and is not handed over to a carrier.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Utils::getCaller().object().name(), "CoRoutineCaller");
  EXPECT_EQ(carriers().size(), 1u);
}

TEST_F(SchedulingTest, StartCoroutineRunsTheFirstStepAtOnce) {
  struct Steps {
    // The list comes in as a reference and is used again after the wait, so it must outlive the
    // routine.
    static zv::Routine run(std::vector<std::string>& out) {
      out.push_back("first");
      co_await zv::NextFrame{};
      out.push_back("second");
    }
  };
  Strings steps;
  auto handle = Utils::StartCoroutine(Steps::run(steps));
  EXPECT_EQ(steps, Strings{"first"});
  world.advance(0.125);
  EXPECT_EQ(steps, (Strings{"first", "second"}));
  EXPECT_TRUE(handle.isDone());
}

TEST_F(SchedulingTest, AnotherWorldGetsItsOwnCarrier) {
  Utils::getCaller();
  World next;
  Utils::setWorld(next);
  EXPECT_EQ(&Utils::getCaller().world(), &next);
  // The fixture's own world keeps its carrier; the new one belongs to next.
  EXPECT_EQ(carriers().size(), 1u);
  EXPECT_EQ(next.find("CoRoutineCaller"), &Utils::getCaller().object());
}

TEST_F(SchedulingTest, MisuseIsReported) {
  // An empty action is refused at the call, not frames later when it would be due.
  EXPECT_THROW(Utils::CallDelayCoroutine(Utils::Action{}, 1.0f), std::invalid_argument);
  EXPECT_THROW(Utils::CallWaitFrameCoroutine(Utils::Action{}), std::invalid_argument);
  {
    // This world ends with the block, which leaves Utils with none to create a carrier in.
    World other;
    Utils::setWorld(other);
  }
  // Clears the remembered component, so that getCaller has to turn to the world.
  Utils::invoker.reset();
  EXPECT_THROW(Utils::getCaller(), std::logic_error);
}
