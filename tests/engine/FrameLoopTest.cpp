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
  void Update() override {
    if (--frames_ == 0) world().requestQuit();
  }

 private:
  int frames_;
};

TEST(FrameLoop, VirtualClockRunsAtTheTargetFrameRateForTheGivenTime) {
  World world;
  long frames = 0;
  FrameLoop(world).run({.timeScale = 0.0, .runFor = 2.0, .afterFrame = [&] { ++frames; }});
  EXPECT_EQ(frames, 120);
  EXPECT_NEAR(world.time(), 2.0, 1e-6);

  world.setTargetFrameRate(30);
  FrameLoop(world).run({.timeScale = 0.0, .runFor = 1.0, .afterFrame = [&] { ++frames; }});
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
  std::vector<double> frameEnds;
  long waits = 0;
  FrameLoop::Options options;
  options.timeScale = 0.0;
  options.holdUntil = [&] { return other; };
  options.afterFrame = [&] {
    if (frameEnds.empty() || frameEnds.back() != world.time()) frameEnds.push_back(world.time());
    ++waits;
    // The other clock starts late, then moves in steps that are not whole frames.
    if (waits == 3) other = 0.25;
    if (world.time() >= 0.2 - 1e-9 && other == 0.25) other = 0.62;
    if (world.time() >= 0.6 - 1e-9) world.requestQuit();
  };
  FrameLoop(world).run(options);
  ASSERT_FALSE(frameEnds.empty());
  EXPECT_EQ(frameEnds.front(), 0.0) << "frames ran before the other clock started";
  for (double end : frameEnds) EXPECT_LE(end, 0.62 + 1e-9);
  EXPECT_NEAR(world.time(), 0.6, 1e-9);
  EXPECT_EQ(world.frameCount(), 6);
}

TEST(FrameHooks, HookRemovedDuringItsStageDoesNotRunAgain) {
  World world;
  int removedRuns = 0, laterRuns = 0;
  int removed = 0;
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
  auto& second = world.installService(std::make_shared<NotingService<1>>(journal, "second"), FrameStage::Early,
                                      &NotingService<1>::step);
  EXPECT_EQ(world.service<NotingService<1>>(), &second);
  world.advance(0.016);
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"first", "first gone", "second"}));
}

}  // namespace
}  // namespace zv

