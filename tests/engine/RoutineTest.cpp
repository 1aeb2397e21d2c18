/*
 * Checks coroutines run by a component: when each kind of wait resumes, what ends a routine, and
 * how errors are contained. Runner offers one routine for each situation, and most leave traces in
 * its steps or through pointers to locals of the test. Starting a routine runs it up to its first
 * wait; after that it moves on only while the world advances. Tests therefore alternate between
 * starting, advancing and reading the traces.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/World.h"

namespace zv {
namespace {

using ::testing::ElementsAre;

// An operation completed by hand, standing in for an HTTP request.
class ManualOperation : public PendingOperation {
 public:
  // Makes the completion call available to the tests. It does not run the waiting routine itself;
  // that happens in the next frame.
  void finish() { complete(); }
};

// Sets a flag when destroyed: shows that a dropped routine's locals are released.
struct Guard {
  // Points to a flag outside the routine, which must outlive it, since the flag is written while
  // the routine's locals are torn down.
  bool* released;
  ~Guard() { *released = true; }
};

class Runner : public Component {
 public:
  std::vector<std::string> steps;

  // The number of steps tells the state: one while waiting, two once resumed.
  Routine waitSeconds(double seconds) {
    steps.push_back("begin");
    co_await WaitForSeconds{seconds};
    steps.push_back("after wait at " + std::to_string(world().time()));
  }

  // Notes the frame number after each wait, so the steps show in which frame every resume took
  // place.
  Routine frames() {
    steps.push_back("frame " + std::to_string(world().frameCount()));
    co_await NextFrame{};
    steps.push_back("frame " + std::to_string(world().frameCount()));
    co_await EndOfFrame{};
    steps.push_back("end of frame " + std::to_string(world().frameCount()));
    co_await EndOfFrame{};
    steps.push_back("end of frame " + std::to_string(world().frameCount()));
  }

  // Takes the operation and the name by value, so they are kept with the suspended routine.
  // References could dangle before it resumes.
  Routine awaitOperation(std::shared_ptr<ManualOperation> operation, std::string name) {
    co_await operation;
    steps.push_back(name);
  }

  // Waits a second, or for the operation when one is given.
  Routine guarded(bool* released, bool* ranOn, std::shared_ptr<ManualOperation> operation = nullptr) {
    // Made before the first wait, so it is alive while the routine is suspended. It is destroyed
    // when the routine finishes and also when it is dropped halfway, whereas ranOn is set only if
    // the routine resumes.
    Guard guard{released};
    if (operation) {
      co_await operation;
    } else {
      co_await WaitForSeconds{1.0};
    }
    *ranOn = true;
  }

  // Counts once in the starting call and then once per second. It never finishes by itself, so it
  // must be stopped or go with its owner.
  Routine forever(int* count) {
    while (true) {
      ++*count;
      co_await WaitForSeconds{1.0};
    }
  }

  // Waits a frame first, so that the error arises while the world advances and not in the starting
  // call.
  Routine failing() {
    co_await NextFrame{};
    throw std::runtime_error("request went wrong");
  }

  Routine failingOddly() {
    co_await NextFrame{};
    throw 42;
  }

  // Here the condition throws, not the routine's own code. The step after it must never be noted.
  Routine waitUntilFailing() {
    co_await WaitUntil{[]() -> bool { throw std::runtime_error("condition went wrong"); }};
    steps.push_back("after failing condition");
  }

  Routine idle() { co_await WaitForSeconds{100.0}; }

  // Its condition starts enough routines to make the scheduler's list grow under the pass.
  Routine startsOthersInItsCondition(int* resumed) {
    co_await WaitUntil{[this] {
      for (int i = 0; i < 64; ++i) startRoutine(idle());
      return true;
    }};
    ++*resumed;
  }

  // Resumes when the other routine is over, whether it finished or was stopped.
  Routine waitFor(RoutineHandle other) {
    co_await other;
    steps.push_back("other done");
  }
};

struct RoutineTest : ::testing::Test {
  World world;
  // Must stay below world, because members are initialized in order and this one is made from it.
  Runner& runner = world.createObject("Runner").addComponent<Runner>();
};

TEST_F(RoutineTest, FirstStepRunsInsideTheStartingCall) {
  runner.startRoutine(runner.waitSeconds(1.0));
  EXPECT_THAT(runner.steps, ElementsAre("begin"));
}

TEST_F(RoutineTest, WaitForSecondsResumesAtTheFirstFrameAtOrPastTheTime) {
  auto handle = runner.startRoutine(runner.waitSeconds(1.0));
  world.advance(0.5);
  // The clock is at 0.99 now, just short of the one second asked for; the next 0.01 reaches it.
  world.advance(0.49);
  EXPECT_EQ(runner.steps.size(), 1u);
  EXPECT_FALSE(handle.isDone());
  world.advance(0.01);
  ASSERT_EQ(runner.steps.size(), 2u);
  // Compared as text with six decimals, so a tiny rounding error in the summed time does not
  // matter.
  EXPECT_EQ(runner.steps[1], "after wait at " + std::to_string(1.0));
  EXPECT_TRUE(handle.isDone());
}

// A wait of a whole number of frames ends on that frame, also when it was given in single
// precision and its float is not exact in binary.
TEST(RoutineClock, WaitOfWholeFramesEndsOnThatFrame) {
  struct Case {
    float seconds;
    double frameTime;
    long frame;  // the frame the wait ends in
  };
  // 0.2f is slightly more than 0.2 as a double, so after 12 frames of 1/60 s a strict comparison
  // could find the wait not quite over and end it in frame 13. 0.25f is exact and serves as the
  // plain case.
  for (const Case& c : {Case{0.2f, 1.0 / 60.0, 12}, Case{0.1f, 1.0 / 60.0, 6}, Case{1.1f, 1.0 / 60.0, 66},
                        Case{0.1f, 0.1, 1}, Case{1.1f, 0.1, 11}, Case{0.25f, 1.0 / 60.0, 15}}) {
    SCOPED_TRACE(testing::Message() << c.seconds << " s on frames of " << c.frameTime << " s");
    World world;
    auto& runner = world.createObject("Runner").addComponent<Runner>();
    runner.startRoutine(runner.waitSeconds(c.seconds));
    long endedIn = 0;
    // Runs up to two frames beyond the expected one, so a late end is reported with its frame
    // number. If the wait does not end by then, endedIn stays 0.
    for (long frame = 1; frame <= c.frame + 2 && endedIn == 0; ++frame) {
      world.advance(c.frameTime);
      if (runner.steps.size() == 2) endedIn = frame;
    }
    EXPECT_EQ(endedIn, c.frame);
  }
}

TEST(RoutineClock, WaitBegunBeforeTheFirstFrameCountsFromTheClocksTime) {
  auto clock = std::make_shared<VirtualClock>();
  // If the wait were counted from zero, it would be over in the first frame, as the clock already
  // reads 100. It must end at 101 instead, after two half seconds.
  clock->advance(100.0);  // a clock that is not at zero when the world is made
  World world(clock);
  auto& runner = world.createObject("Runner").addComponent<Runner>();
  runner.startRoutine(runner.waitSeconds(1.0));
  world.advance(0.5);
  EXPECT_EQ(runner.steps.size(), 1u);
  world.advance(0.5);
  EXPECT_EQ(runner.steps.size(), 2u);
}

TEST_F(RoutineTest, ZeroSecondsStillWaitsForTheNextFrame) {
  runner.startRoutine(runner.waitSeconds(0.0));
  EXPECT_EQ(runner.steps.size(), 1u);
  world.advance(0.016);
  EXPECT_EQ(runner.steps.size(), 2u);
}

TEST_F(RoutineTest, NextFrameAndEndOfFrame) {
  world.advance(0.016);  // frame 1
  runner.startRoutine(runner.frames());
  world.advance(0.016);  // frame 2: next frame, then its end
  world.advance(0.016);  // frame 3: the second end of frame
  // A wait for the end of the frame that begins at the end of frame 2 is not met by that same
  // moment; it lasts until frame 3.
  EXPECT_THAT(runner.steps, ElementsAre("frame 1", "frame 2", "end of frame 2", "end of frame 3"));
}

TEST_F(RoutineTest, EndOfFrameComesAfterRendering) {
  std::vector<std::string> order;
  world.addFrameHook(FrameStage::Render, [&] { order.push_back("render"); });
  struct Waiter : Component {
    std::vector<std::string>* order;
    Routine run() {
      co_await EndOfFrame{};
      order->push_back("end of frame");
    }
  };
  auto& waiter = world.createObject("W").addComponent<Waiter>();
  waiter.order = &order;
  waiter.startRoutine(waiter.run());
  world.advance(0.016);
  EXPECT_THAT(order, ElementsAre("render", "end of frame"));
}

TEST_F(RoutineTest, OperationsResumeInTheOrderTheyComplete) {
  auto first = std::make_shared<ManualOperation>();
  auto second = std::make_shared<ManualOperation>();
  runner.startRoutine(runner.awaitOperation(first, "first"));
  runner.startRoutine(runner.awaitOperation(second, "second"));
  // Finished in the reverse of the order in which the routines were started, so the two orders can
  // be told apart.
  second->finish();
  first->finish();
  EXPECT_TRUE(runner.steps.empty());  // resumed by the frame loop, not inside complete()
  world.advance(0.016);
  EXPECT_THAT(runner.steps, ElementsAre("second", "first"));
}

TEST_F(RoutineTest, AlreadyCompletedOperationResumesAtTheNextRoutineStage) {
  auto done = std::make_shared<ManualOperation>();
  done->finish();
  runner.startRoutine(runner.awaitOperation(done, "done"));
  EXPECT_TRUE(runner.steps.empty());
  world.advance(0.016);
  EXPECT_THAT(runner.steps, ElementsAre("done"));
}

// However its owner goes, a routine is dropped without running further, whatever it waits for, and
// its locals are released.
TEST(RoutineOwner, ARoutineEndsForGoodWithItsOwner) {
  using Leave = std::function<void(World&, Runner&)>;
  // Each way is tried with both kinds of wait. Deactivating counts as leaving even if the object
  // is active again at once: the routine is not taken up again.
  const std::vector<std::pair<const char*, Leave>> ways{
      {"object destroyed", [](World& w, Runner& r) { w.destroy(r.object()); }},
      {"component destroyed", [](World& w, Runner& r) { w.destroy(r); }},
      {"object deactivated and reactivated",
       [](World&, Runner& r) {
         r.object().setActive(false);
         r.object().setActive(true);
       }},
      {"parent deactivated", [](World&, Runner& r) { r.object().parent()->setActive(false); }},
      {"its routines stopped", [](World&, Runner& r) { r.stopAllRoutines(); }},
  };
  for (bool onOperation : {false, true}) {
    for (const auto& [way, leave] : ways) {
      SCOPED_TRACE(std::string(way) + (onOperation ? ", waiting for an operation" : ", waiting for seconds"));
      World world;
      auto& parent = world.createObject("Parent");
      auto& runner = world.createObject("Runner", &parent).addComponent<Runner>();
      auto operation = onOperation ? std::make_shared<ManualOperation>() : nullptr;
      bool released = false, ran = false;
      auto handle = runner.startRoutine(runner.guarded(&released, &ran, operation));
      world.advance(0.1);
      leave(world, runner);
      // Destruction takes effect at the end of a frame, so one more frame is needed before the
      // checks. From here on the runner may be gone and is not touched.
      world.advance(0.1);
      EXPECT_TRUE(released);
      EXPECT_TRUE(handle.isDone());
      if (operation) operation->finish();
      // Goes well past the one second the routine waited for, so a routine that was still
      // scheduled would have run on by now.
      world.advance(2.0);
      world.advance(0.1);
      EXPECT_FALSE(ran);
      EXPECT_EQ(world.routines().runningCount(), 0u);
    }
  }
}

TEST(RoutineTeardown, WorldGoneWhileARoutineWaitsForAnOperationThatCompletesLater) {
  auto operation = std::make_shared<ManualOperation>();
  bool released = false;
  RoutineHandle handle;
  {
    World world;
    auto& runner = world.createObject("Runner").addComponent<Runner>();
    handle = runner.startRoutine(runner.awaitOperation(operation, "late"));
    // A second waiter with a Guard among its locals, to show that they are released together with
    // the world although the operation is still pending.
    struct Holder : Component {
      bool* released;
      Routine run(std::shared_ptr<ManualOperation> op) {
        Guard guard{released};
        co_await op;
      }
    };
    auto& holder = world.createObject("Holder").addComponent<Holder>();
    holder.released = &released;
    holder.startRoutine(holder.run(operation));
  }
  EXPECT_TRUE(released);
  EXPECT_TRUE(handle.isDone());
  // Handles may outlive the world, so the state they share must let go of the scheduler when it is
  // destroyed.
  EXPECT_FALSE(handle.state()->attached());  // the handle no longer points at the gone scheduler
  operation->finish();                      // wakes nobody
  EXPECT_TRUE(handle.isDone());
}

// The routine is refused before its first step, so not even "begin" is noted. The caller still
// gets a handle, and it reads as done.
TEST_F(RoutineTest, CannotStartOnAnInactiveObject) {
  ScopedLogCapture capture;
  runner.object().setActive(false);
  auto handle = runner.startRoutine(runner.waitSeconds(1.0));
  EXPECT_TRUE(runner.steps.empty());
  EXPECT_TRUE(handle.isDone());
  EXPECT_TRUE(capture->contains(LogLevel::Error, "inactive"));
}

// An error in a routine's step or in its wait condition, standard or not, ends that routine only.
TEST(RoutineErrors, AnErrorEndsOnlyThatRoutine) {
  struct Case {
    const char* name;
    // A pointer to a member function, so that one loop can start a different routine for each
    // case.
    Routine (Runner::*routine)();
    const char* logged;
  };
  for (const Case& c : {Case{"a step", &Runner::failing, "request went wrong"},
                        Case{"a step, not a std::exception", &Runner::failingOddly, "unknown error"},
                        Case{"a wait condition", &Runner::waitUntilFailing, "condition went wrong"}}) {
    SCOPED_TRACE(c.name);
    World world;
    auto& runner = world.createObject("Runner").addComponent<Runner>();
    ScopedLogCapture capture;
    int count = 0;
    auto failing = runner.startRoutine((runner.*c.routine)());
    runner.startRoutine(runner.forever(&count));
    EXPECT_NO_THROW(world.advance(1.0));
    // The second frame shows that the failed routine is not tried again: the error count below
    // stays at one.
    EXPECT_NO_THROW(world.advance(1.0));
    EXPECT_TRUE(failing.isDone());
    // Once at the start and once in each of the two frames, so the routine beside the failing one
    // missed nothing.
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(runner.steps.empty());
    EXPECT_EQ(capture->count(LogLevel::Error), 1u);
    EXPECT_TRUE(capture->contains(LogLevel::Error, c.logged));
    EXPECT_TRUE(capture->contains(LogLevel::Error, "routine of Runner failed"));
  }
}

TEST_F(RoutineTest, AWaitConditionMayStartRoutines) {
  int resumed = 0;
  runner.startRoutine(runner.startsOthersInItsCondition(&resumed));
  world.advance(0.016);
  EXPECT_EQ(resumed, 1);
  // The 64 idle routines wait 100 seconds and are still running, while the one that started them
  // has finished. More than 64 would mean the condition was evaluated again after it had returned
  // true.
  EXPECT_EQ(world.routines().runningCount(), 64u);
}

TEST_F(RoutineTest, StopRoutineAndWaitingForAnotherRoutine) {
  int count = 0;
  auto loop = runner.startRoutine(runner.forever(&count));
  runner.startRoutine(runner.waitFor(loop));
  world.advance(1.0);
  runner.stopRoutine(loop);
  // Stopping does not resume the waiting routine on the spot; it needs this frame to go on.
  world.advance(0.016);
  EXPECT_THAT(runner.steps, ElementsAre("other done"));
  world.advance(5.0);
  // Once at the start and once at one second. The five seconds after the stop add nothing.
  EXPECT_EQ(count, 2);
}

TEST_F(RoutineTest, RunForOnTheVirtualClock) {
  int count = 0;
  runner.startRoutine(runner.forever(&count));
  world.runFor(10.0);
  EXPECT_EQ(count, 11);  // at 0 and at each whole second up to 10
  EXPECT_NEAR(world.time(), 10.0, 1e-9);
}

}  // namespace
}  // namespace zv
