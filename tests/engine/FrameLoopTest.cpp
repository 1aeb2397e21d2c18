#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/FrameLoop.h"
#include "engine/World.h"

namespace zv {
namespace {

class QuitAfter : public Component {
 public:
  explicit QuitAfter(int frames) : frames_(frames) {}

 protected:
  // Counts down once per frame and asks to quit on reaching zero, so QuitAfter(5) asks during the
  // fifth frame. A start value of zero or less would step past zero without asking.
  void Update() override {
    if (--frames_ == 0) world().requestQuit();
  }

 private:
  int frames_;
};

TEST(FrameLoop, VirtualClockRunsAtTheTargetFrameRateForTheGivenTime) {
  World world;
  long frames = 0;
  // Two seconds in 120 frames means a rate of 60 per second when none is set.
  FrameLoop(world).run({.timeScale = 0.0, .runFor = 2.0, .afterFrame = [&] { ++frames; }});
  EXPECT_EQ(frames, 120);
  EXPECT_NEAR(world.time(), 2.0, 1e-6);

  world.setTargetFrameRate(30);
  FrameLoop(world).run({.timeScale = 0.0, .runFor = 1.0, .afterFrame = [&] { ++frames; }});
  // The counter carries on from the first run: 120 + 30 = 150.
  EXPECT_EQ(frames, 150);
}

TEST(FrameLoop, StopsWhenTheWorldAsksToQuit) {
  World world;
  world.createObject("Quitter").addComponent<QuitAfter>(5);
  FrameLoop::Options options;
  options.timeScale = 0.0;
  FrameLoop(world).run(options);
  EXPECT_EQ(world.frameCount(), 5);
}

TEST(FrameLoop, RealClockFollowsWallTime) {
  World world(std::make_shared<RealClock>());
  world.createObject("Quitter").addComponent<QuitAfter>(3);
  FrameLoop(world).run();
  EXPECT_EQ(world.frameCount(), 3);
  EXPECT_GT(world.time(), 0.0);
}

// A follower's loop under another program's clock: no frame ends past the hold, and nothing runs
// while the other clock has not started.
TEST(FrameLoop, HeldFramesNeverPassTheOtherClock) {
  World world;
  world.setTargetFrameRate(10);
  std::optional<double> other;
  double heldAt = -1;
  int heldFor = 0;  // calls of afterFrame in a row at one world time: the loop waits
  FrameLoop::Options options;
  options.timeScale = 0.0;
  options.holdUntil = [&] { return other; };
  options.afterFrame = [&] {
    EXPECT_LE(world.time(), other.value_or(0.0) + 1e-9) << "a frame ended past the other clock";
    heldFor = world.time() == heldAt ? heldFor + 1 : 0;
    heldAt = world.time();
    // Once the loop has waited a while: the other clock starts late, then moves in steps that are
    // not whole frames, each once the loop waits at the last.
    if (heldFor == 3) {
      if (!other) other = 0.25;
      else if (*other == 0.25) other = 0.62;
      else world.requestQuit();
    }
  };
  FrameLoop(world).run(options);
  EXPECT_NEAR(world.time(), 0.6, 1e-9) << "held at 0.2 below 0.25, then at 0.6 below 0.62";
  EXPECT_EQ(world.frameCount(), 6);
}

TEST(FrameHooks, HookRemovedDuringItsStageDoesNotRunAgain) {
  World world;
  int removedRuns = 0, laterRuns = 0;
  int removed = 0;
  // Captures the id by reference because the hook it removes is only registered on the next line.
  // It runs in both frames, so the second call is made with an id that is already gone.
  world.addFrameHook(FrameStage::Early, [&] { world.removeFrameHook(removed); });
  removed = world.addFrameHook(FrameStage::Early, [&] { ++removedRuns; });
  world.addFrameHook(FrameStage::Early, [&] { ++laterRuns; });
  world.advance(0.016);
  world.advance(0.016);
  EXPECT_EQ(removedRuns, 0);
  EXPECT_EQ(laterRuns, 2);
}

TEST(FrameHooks, AnyFailingHookIsLoggedAndTheFrameGoesOn) {
  World world;
  ScopedLogCapture capture;
  int after = 0;
  // Throws an int, so a handler for std::exception alone would let it through. The Render hook
  // comes later in the same frame and shows that the frame was finished.
  world.addFrameHook(FrameStage::Early, [] { throw 42; });
  world.addFrameHook(FrameStage::Render, [&] { ++after; });
  EXPECT_NO_THROW(world.advance(0.016));
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(capture->contains(LogLevel::Error, "Frame hook failed"));
}

// Services that note their frame step in a shared journal.
struct Journal {
  std::vector<std::string> entries;
};
// The number has no use inside the struct; it makes each instantiation a distinct type. Services
// are looked up by type, so equal numbers replace each other and different ones live side by side.
template <int N>
struct NotingService {
  NotingService(Journal& into, std::string named) : journal(into), name(std::move(named)) {}
  ~NotingService() { journal.entries.push_back(name + " gone"); }
  void step() { journal.entries.push_back(name); }
  Journal& journal;
  std::string name;
};

TEST(Services, FrameStepsRunInStageOrderWhateverTheInstallOrder) {
  Journal journal;  // outlives the world, whose services note their end in it
  World world;
  world.installService(std::make_shared<NotingService<1>>(journal, "render"), FrameStage::Render, &NotingService<1>::step);
  world.installService(std::make_shared<NotingService<2>>(journal, "animate"), FrameStage::Animate, &NotingService<2>::step);
  world.installService(std::make_shared<NotingService<3>>(journal, "network"), FrameStage::Network, &NotingService<3>::step);
  world.installService(std::make_shared<NotingService<4>>(journal, "input"), FrameStage::Input, &NotingService<4>::step);
  world.installService(std::make_shared<NotingService<5>>(journal, "early"), FrameStage::Early, &NotingService<5>::step);
  world.advance(0.016);
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"input", "network", "early", "animate", "render"}));
}

TEST(Services, AReplacedServiceGoesWithItsFrameStep) {
  Journal journal;  // outlives the world, whose services note their end in it
  World world;
  auto& first = world.installService(std::make_shared<NotingService<1>>(journal, "first"), FrameStage::Early,
                                     &NotingService<1>::step);
  EXPECT_EQ(world.service<NotingService<1>>(), &first);
  world.advance(0.016);
  // Replacing the service destroys the first one, so the reference to it must not be used after
  // this call.
  auto& second = world.installService(std::make_shared<NotingService<1>>(journal, "second"), FrameStage::Early,
                                      &NotingService<1>::step);
  EXPECT_EQ(world.service<NotingService<1>>(), &second);
  world.advance(0.016);
  // "first" appears once although two frames ran, so its step went with it. The world is still
  // alive here, hence no "second gone".
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"first", "first gone", "second"}));
}

}  // namespace
}  // namespace zv

