/*
 * Steps a World by hand, frame by frame, and compares what the splash, pulse, spinner and tutorial
 * animations show with the times they should keep. Each test builds its objects and wires the
 * component's fields inside a construction scope, then advances the clock, so that Start finds
 * everything in place. Removal is observed through Ref<Object>, which turns false once the object
 * is gone, because a raw pointer says nothing about that. The tutorial tests also build several
 * worlds in turn over one settings file, to play successive runs of the app.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "CompanionScreensFixture.h"
#include "app/animations/IntroAnimation.h"
#include "app/animations/NewIntroAnimation.h"
#include "app/animations/ScaleAnimation.h"
#include "app/animations/Spinner.h"
#include "app/alert/NativeAlert.h"
#include "app/animations/TutorialAnimation.h"
#include "engine/Object.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "platform/sdl/Texture.h"
#include "ui/FadeGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

namespace zv {
namespace {

constexpr double kFrame = 1.0 / 60.0;
// Times are sums of many 1/60 steps, so they miss round values by a little. Comparisons and loop
// bounds allow for that, or a loop could run one frame too many.
constexpr double kTolerance = 1e-6;

// What a splash showed in each frame.
struct FrameRecord {
  double time;
  const Texture* picture;
  float alpha;
};

// The parameter is the number of animation frames the splash gets.
class IntroAnimationTest : public ::testing::TestWithParam<int> {};

TEST_P(IntroAnimationTest, ShowsEachFrameForAQuarterSecondThenHoldsAndFades) {
  const int frames = GetParam();
  World world;
  // The test keeps its own references to the textures, so the raw pointers in the records stay
  // valid and distinct for the comparisons below.
  std::vector<std::shared_ptr<Texture>> pictures;
  for (int i = 0; i < frames; ++i) pictures.push_back(Texture::fromPixels(1, 1));
  Object* splash = nullptr;
  {
    World::ConstructionScope scope(world);
    splash = &world.createObject("Splash");
    auto& intro = splash->addComponent<IntroAnimation>();
    intro.FadeGroup = &splash->addComponent<FadeGroup>();
    intro.CurrentImage = &splash->addComponent<Image>();
    intro.AnimationFrames = pictures;
  }
  std::vector<FrameRecord> seen;
  // 240 frames are 4 s, well past the end of the longer case, which is clear after 2 s.
  for (int i = 0; i < 240; ++i) {
    world.advance(kFrame);
    seen.push_back({world.time(), splash->getComponent<Image>()->sprite.get(),
                    splash->getComponent<FadeGroup>()->alpha});
  }
  const double startedAt = seen.front().time;  // Start runs in the first frame
  for (int k = 0; k < frames; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    // The first record with picture k tells when it appeared: with four pictures at 0, 0.25, 0.5
    // and 0.75 s after the start.
    const auto first = std::find_if(seen.begin(), seen.end(),
                                    [&](const FrameRecord& r) { return r.picture == pictures[k].get(); });
    ASSERT_NE(first, seen.end());
    EXPECT_NEAR(first->time - startedAt, 0.25 * k, kTolerance);
  }
  // Each picture has its quarter second and the last one holds half a second more: 0.25 * 4 + 0.5
  // = 1.5 s for four, 0.75 s for one.
  const double fadeStart = 0.25 * frames + 0.5;
  // Searched from the back, because the splash is opaque in many frames and only the last of them
  // marks the start of the fade.
  const auto lastOpaque = std::find_if(seen.rbegin(), seen.rend(), [](const FrameRecord& r) { return r.alpha == 1.0f; });
  const auto firstClear = std::find_if(seen.begin(), seen.end(), [](const FrameRecord& r) { return r.alpha == 0.0f; });
  ASSERT_NE(firstClear, seen.end());
  EXPECT_NEAR(lastOpaque->time - startedAt, fadeStart, kTolerance) << "the fade starts there and moves a frame later";
  EXPECT_NEAR(firstClear->time - startedAt, fadeStart + 0.5, kTolerance);
  EXPECT_EQ(seen.back().picture, pictures.back().get());
  EXPECT_FALSE(splash->destroyPending()) << "the splash stays, transparent";
}

// One frame: shown at 0, fading from 0.75 s, clear at 1.25 s; four frames: fading from 1.5 s.
INSTANTIATE_TEST_SUITE_P(Frames, IntroAnimationTest, ::testing::Values(1, 4));

TEST(NewIntroAnimationTest, EnlargesFadesFromTwoSecondsAndIsRemovedAtThree) {
  World world;
  Object* splash = nullptr;
  {
    World::ConstructionScope scope(world);
    splash = &world.createObject("Splash");
    auto& intro = splash->addComponent<NewIntroAnimation>();
    intro.FadeGroup = &splash->addComponent<FadeGroup>();
    Object& picture = world.createObject("Picture", splash);
    intro.SplashRT = &picture.addComponent<RectTransform>();
  }
  // From here the splash may be destroyed by a frame. The raw pointers to its parts below are used
  // only while it still exists; after the last frame the test asks nothing but this reference and
  // the clock.
  Ref<Object> alive(splash);
  auto* group = splash->getComponent<FadeGroup>();
  auto* rect = splash->child(0)->getComponent<RectTransform>();
  // The animation starts in this frame, so times are measured from its end and not from zero.
  world.advance(kFrame);
  const double startedAt = world.time();
  float scaleAtTwo = 0;
  while (world.time() - startedAt < 2.0 - kTolerance) world.advance(kFrame);
  EXPECT_EQ(group->alpha, 1.0f) << "the fade starts at 2 s";
  scaleAtTwo = rect->localScale.x;
  EXPECT_GT(scaleAtTwo, 1.0f);
  // At 2 s the picture is still growing, so the test only bounds its scale instead of fixing the
  // exact value of the curve.
  EXPECT_LT(scaleAtTwo, 1.05f);
  world.advance(kFrame);
  EXPECT_LT(group->alpha, 1.0f);
  while (world.time() - startedAt < 3.0 - kFrame - kTolerance) world.advance(kFrame);
  ASSERT_TRUE(alive) << "still there one frame before 3 s";
  EXPECT_GT(group->alpha, 0.0f);
  world.advance(kFrame);
  EXPECT_NEAR(world.time() - startedAt, 3.0, kTolerance);
  EXPECT_FALSE(alive) << "removed at 3 s, when both tweens end";
}

// The expected values fit 1 + 0.025 * sin(7.5 * t): at t = pi / 15 the sine's argument is pi / 2,
// which gives 1.025, and at 3 * pi / 15 it is 3 * pi / 2, which gives 0.975. The four cases are
// the quarter points of one period.
TEST(ScaleAnimationTest, FollowsASineOfTheAppClock) {
  struct Case {
    double time;
    float scale;
  };
  const double pi = std::numbers::pi;
  const Case cases[] = {{pi / 15, 1.025f}, {2 * pi / 15, 1.0f}, {3 * pi / 15, 0.975f}, {4 * pi / 15, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    // A new world for each case, so that a single advance puts the clock exactly at the wanted
    // time.
    World world;
    Object* pulse = nullptr;
    {
      World::ConstructionScope scope(world);
      pulse = &world.createObject("Call");
      pulse->addComponent<RectTransform>();
      pulse->addComponent<ScaleAnimation>();
    }
    world.advance(c.time);  // one frame at that time of the app's clock
    const Vector3 scale = pulse->getComponent<RectTransform>()->localScale;
    EXPECT_NEAR(scale.x, c.scale, 1e-5);
    EXPECT_EQ(scale.y, scale.x);
    EXPECT_EQ(scale.z, scale.x);
  }
}

TEST(SpinnerTest, TurnsClockwiseByFiveHundredDegreesASecondOfFrames) {
  World world;
  Object* ring = nullptr;
  {
    World::ConstructionScope scope(world);
    ring = &world.createObject("Spinner");
    ring->addComponent<RectTransform>();
    ring->addComponent<Spinner>();
  }
  // Reads the component afresh on each call, so it gives the angle after the latest frame.
  // Clockwise is negative.
  auto angle = [&] { return ring->getComponent<RectTransform>()->localEulerAngles.z; };
  world.advance(kFrame);
  EXPECT_NEAR(angle(), -500.0 / 60, 1e-4) << "about 8.33 degrees a frame at 60 fps";
  const float before = angle();
  world.advance(1.0 / 30);
  EXPECT_NEAR(angle() - before, -500.0 / 30, 1e-4) << "a longer frame turns it further";
  for (int i = 0; i < 600; ++i) world.advance(kFrame);
  // The first frame and the 600 of the loop make 601 short frames, plus the one of 1/30 s: about
  // -5008.33 - 16.67 = -5025 degrees.
  const double turned = -500.0 / 60 * 601 - 500.0 / 30;
  // fmod keeps the sign, so the expected angle is -345 and not 15. The tolerance is wider than
  // above because rounding adds up over the many frames.
  EXPECT_NEAR(angle(), std::fmod(turned, 360.0), 1e-2) << "keeps turning, within one turn";
}

class TutorialAnimationTest : public ::testing::Test {
 protected:
  // One run of the app on this device: a world whose settings live in the same file.
  struct Run {
    // The settings service is installed before the tutorial is created and before any frame runs,
    // so the component can look up whether it was watched. Two runs share nothing but the file.
    explicit Run(const std::filesystem::path& file) : settings(std::make_shared<Settings>(file)) {
      world.installService(settings);
      World::ConstructionScope scope(world);
      overlay = &world.createObject("Tutorial");
      auto& tutorial = overlay->addComponent<TutorialAnimation>();
      tutorial.FadeGroup = &overlay->addComponent<FadeGroup>();
      Object& swipe = world.createObject("TutorialSwipe", overlay);
      tutorial.SwipeIndicatorCG = &swipe.addComponent<FadeGroup>();
      alive = overlay;
      swipeAlive = &swipe;
    }
    TutorialAnimation& tutorial() { return *overlay->getComponent<TutorialAnimation>(); }

    World world;
    std::shared_ptr<Settings> settings;
    Object* overlay = nullptr;
    // Declared after the world, so these references are destroyed before it.
    Ref<Object> alive;
    Ref<Object> swipeAlive;
  };

  test::ScratchDir scratch;
  // Uses scratch, so it must stay declared after it.
  std::filesystem::path file = scratch.path() / "settings.json";
};

TEST_F(TutorialAnimationTest, AFirstRunShowsItAndRemembersAtOnceALaterRunRemovesItInItsFirstFrame) {
  {
    Run first(file);
    first.world.advance(kFrame);
    EXPECT_TRUE(first.alive);
    // A new Settings reads the file itself, which shows that the value reached the disk and not
    // just the run's own memory.
    EXPECT_TRUE(Settings(file).has(TutorialAnimation::WatchedKey)) << "written when shown, not when closed";
    EXPECT_EQ(Settings(file).getInt(TutorialAnimation::WatchedKey), 1);
    first.world.runFor(5.0);
    EXPECT_TRUE(first.alive) << "it waits for the user";
  }  // the first run ends with the tutorial still open
  Run later(file);
  later.world.advance(kFrame);
  EXPECT_FALSE(later.alive);
}

// A first start during an investigation opens on the alert: the tutorial under it was not seen,
// so it is remembered only once the alert has gone, and a run that ends before shows it again.
TEST_F(TutorialAnimationTest, ATutorialUnderAnAlertIsRememberedOnlyOnceTheAlertHasGone) {
  {
    Run first(file);
    // Shown before the first frame, so there is no moment in which the tutorial is uncovered.
    NativeAlert::Show(first.world, "ATTENZIONE", "SCANSIONA QR CODE", "OK", nullptr);
    first.world.runFor(2.0);
    EXPECT_FALSE(Settings(file).has(TutorialAnimation::WatchedKey)) << "hidden under the alert";
  }
  {
    Run second(file);
    second.world.advance(kFrame);
    EXPECT_TRUE(second.alive) << "shown again: it was never seen";
    NativeAlert::Show(second.world, "ATTENZIONE", "SCANSIONA QR CODE", "OK", nullptr);
    // The first frame ran without an alert and counts as seen; the alert that follows does not
    // take that back.
    second.world.advance(kFrame);
    EXPECT_TRUE(Settings(file).has(TutorialAnimation::WatchedKey)) << "seen before the alert came";
  }
  Run third(file);
  NativeAlert::Show(third.world, "ATTENZIONE", "SCANSIONA QR CODE", "OK", nullptr);
  third.world.advance(kFrame);
  NativeAlert::find(third.world)->Press();
  third.world.advance(kFrame);
  // Checked only after the press and one more frame, when the alert no longer covers the tutorial.
  EXPECT_FALSE(third.alive) << "remembered: removed at once";
}

TEST_F(TutorialAnimationTest, CloseFadesTheOverlayOutThenRemovesIt) {
  Run run(file);
  run.world.advance(kFrame);
  run.tutorial().CloseModal();
  // CloseModal runs between frames, so the fade is timed from the last frame's clock.
  const double closedAt = run.world.time();
  while (run.world.time() - closedAt < 0.5 - kFrame - kTolerance) run.world.advance(kFrame);
  ASSERT_TRUE(run.alive);
  EXPECT_GT(run.overlay->getComponent<FadeGroup>()->alpha, 0.0f);
  run.world.advance(kFrame);
  EXPECT_FALSE(run.alive);
}

TEST_F(TutorialAnimationTest, HidingTheSwipeIndicatorRemovesOnlyTheIndicator) {
  Run run(file);
  run.world.advance(kFrame);
  run.tutorial().HideSwipeIndicator();
  // Checks one frame before and one frame after the half second, at about 0.483 s and 0.517 s, so
  // the result does not hang on which side of 0.5 s rounding puts a frame.
  run.world.runFor(0.5 - kFrame);
  EXPECT_TRUE(run.swipeAlive);
  run.world.runFor(2 * kFrame);
  EXPECT_FALSE(run.swipeAlive);
  EXPECT_TRUE(run.alive);
  // The overlay has its own fade group, which must stay opaque while the indicator's fades.
  EXPECT_EQ(run.overlay->getComponent<FadeGroup>()->alpha, 1.0f);
}

}  // namespace
}  // namespace zv
