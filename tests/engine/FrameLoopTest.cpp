#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zv
