/*
 * Plays tweens against a real World whose clock moves only when a test calls advance, so values
 * can be checked at exact times. The fixture supplies one panel with a rectangle, a fade group and
 * an image; the tests start tweens on them, step the world and read the components back. Single
 * tweens come first, then sequences, then what happens when a target is killed or destroyed, when
 * a tween is born inside a frame, and when outside code throws.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <stdexcept>

#include "engine/Log.h"
#include "engine/World.h"
#include "tween/TweenManager.h"
#include "tween/Tweens.h"
#include "ui/FadeGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

namespace zv {
namespace {

// A panel with the three things the screens animate: its rectangle, its fade group, a bar.
class TweenTest : public ::testing::Test {
 protected:
  // Members initialise in declaration order: the world must exist before it can create the panel,
  // and the panel before it can take components. Reordering the fields below would break this.
  TweenTest()
      : panel(world.createObject("Panel")),
        rt(panel.addComponent<RectTransform>()),
        group(panel.addComponent<FadeGroup>()),
        bar(panel.addComponent<Image>()) {}

  World world;
  Object& panel;
  RectTransform& rt;
  FadeGroup& group;
  Image& bar;
};

TEST_F(TweenTest, DefaultEasingIsOutQuad) {
  EXPECT_EQ(Tween::defaultEase, Ease::OutQuad);
  group.alpha = 0;
  // No setEase call here, so the default curve applies: half way gives 1 - 0.5 * 0.5 = 0.75, where
  // a linear fade would give 0.5.
  Tweens::fade(group, 1.0f, 1.0f);
  world.advance(0.5);
  EXPECT_NEAR(group.alpha, 0.75f, 1e-5f);
}

TEST_F(TweenTest, OutBounceScaleAtChosenTimes) {
  rt.localScale = {0, 0, 1};
  Tweens::scale(rt, {1, 1, 1}, 0.5f).setEase(Ease::OutBounce);
  world.advance(0.125);  // a quarter of the way: 0.47265625
  EXPECT_NEAR(rt.localScale.x, 0.4726563f, 1e-5f);
  EXPECT_NEAR(rt.localScale.y, 0.4726563f, 1e-5f);
  // Start and end z are both 1, so the curve has nothing to change on this axis.
  EXPECT_EQ(rt.localScale.z, 1.0f);
  world.advance(0.125);  // half way: 0.765625
  EXPECT_NEAR(rt.localScale.x, 0.765625f, 1e-5f);
  // This runs past the end, to 0.75 s of a 0.5 s tween. The exact comparison below holds only if
  // the last step lands on the end value itself and does not overshoot.
  world.advance(0.5);
  EXPECT_EQ(rt.localScale, (Vector3{1, 1, 1}));
}

TEST_F(TweenTest, AnchoredXMoveAndFillAmountReachTheirEnds) {
  rt.anchoredPosition = {-700, 12};
  bar.fillAmount = 0.2f;
  Tweens::anchorPosX(rt, 0, 0.2f).setEase(Ease::Linear);
  Tweens::fillAmount(bar, 0.6f, 0.1f).setEase(Ease::Linear);
  // The move is a quarter done, -700 * 0.75 = -525, while the shorter fill is half done, 0.2 + 0.4
  // * 0.5 = 0.4.
  world.advance(0.05);
  EXPECT_NEAR(rt.anchoredPosition.x, -525.0f, 1e-3f) << "no snapping to whole units";
  EXPECT_EQ(rt.anchoredPosition.y, 12.0f);
  EXPECT_NEAR(bar.fillAmount, 0.4f, 1e-5f);
  world.advance(0.25);
  EXPECT_EQ(rt.anchoredPosition.x, 0.0f);
  EXPECT_NEAR(bar.fillAmount, 0.6f, 1e-6f);
}

TEST_F(TweenTest, TheStartValueIsReadWhenTheTweenStarts) {
  group.alpha = 0.2f;
  auto& fade = Tweens::fade(group, 1.0f, 1.0f);
  fade.setEase(Ease::Linear);
  group.alpha = 0.6f;  // changed before the first frame
  // Half way from 0.6 to 1 is 0.8. Had the start been read when the tween was created, the result
  // would be 0.6.
  world.advance(0.5);
  EXPECT_NEAR(group.alpha, 0.8f, 1e-5f);
}

TEST_F(TweenTest, CompletionCallbackRunsOnceWhenTheTweenEnds) {
  int done = 0;
  Tweens::fade(group, 0.0f, 0.5f).onComplete([&] { ++done; });
  world.advance(0.25);
  EXPECT_EQ(done, 0);
  world.advance(0.25);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(group.alpha, 0.0f);
  // The extra frame after the end shows that the callback does not run again and that the manager
  // no longer counts the tween.
  world.advance(0.25);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(TweenManager::of(world).activeCount(), 0u);
}

TEST_F(TweenTest, KillStopsEveryTweenOfTheTargetWhereItStands) {
  group.alpha = 0;
  bool completed = false;
  Tweens::fade(group, 1.0f, 1.0f).setEase(Ease::Linear).onComplete([&] { completed = true; });
  bar.fillAmount = 0;
  Tweens::fillAmount(bar, 1.0f, 1.0f).setEase(Ease::Linear);
  world.advance(0.5);
  // Killing by target leaves alpha at the value of the last frame, neither finished nor reset, and
  // skips the completion callback. The bar belongs to the same panel but is a different target, so
  // it keeps running.
  Tweens::kill(group);
  world.advance(1.0);
  EXPECT_NEAR(group.alpha, 0.5f, 1e-5f);
  EXPECT_FALSE(completed);
  EXPECT_EQ(bar.fillAmount, 1.0f) << "other targets play on";
  EXPECT_FALSE(TweenManager::of(world).isTweening(&group));
}

TEST_F(TweenTest, SequenceStartsItemsAtTheirInsertionTimes) {
  // The clue-found panel: bounce in and fade in at 0 s, shrink and fade out at 2 s.
  rt.localScale = {0, 0, 1};
  group.alpha = 0;
  std::vector<std::string> calls;
  auto& sequence = Tweens::sequence(world);
  sequence.insert(0, Tweens::scale(rt, {1, 1, 1}, 0.5f).setEase(Ease::OutBounce))
      .insert(0, Tweens::fade(group, 1, 0.5f))
      .insert(2.0f, Tweens::scale(rt, {0, 0, 1}, 0.2f))
      .insert(2.0f, Tweens::fade(group, 0, 0.2f))
      .insertCallback(2.5f, [&] { calls.push_back("scanning again"); });
  sequence.onComplete([&] { calls.push_back("done"); });
  // The length is the latest end among the items: the bounce ends at 0.5, the shrink at 2.2 and
  // the callback at 2.5.
  EXPECT_FLOAT_EQ(sequence.duration(), 2.5f);

  // Both opening tweens are half way, but on different curves: out-bounce gives 0.765625 and the
  // default out-quad 0.75.
  world.advance(0.25);
  EXPECT_NEAR(rt.localScale.x, 0.765625f, 1e-5f);
  EXPECT_NEAR(group.alpha, 0.75f, 1e-5f);
  world.advance(1.75);  // 2.0 s: both shrink tweens start from the full panel
  EXPECT_EQ(rt.localScale.x, 1.0f);
  EXPECT_EQ(group.alpha, 1.0f);
  // The remaining share is 0.375, so out-quad gives 1 - 0.375 * 0.375 = 0.859375 and the panel
  // keeps 1 - 0.859375 = 0.140625.
  world.advance(0.125);  // 2.125 s: 0.625 of 0.2 s, out-quad 0.859375
  EXPECT_NEAR(rt.localScale.x, 0.140625f, 1e-5f);
  EXPECT_NEAR(group.alpha, 0.140625f, 1e-5f);
  world.advance(0.25);  // 2.375 s
  EXPECT_EQ(rt.localScale.x, 0.0f);
  EXPECT_TRUE(calls.empty());
  // The steps are all sums of powers of two, so the clock reaches 2.5 without rounding. The item
  // callback and the completion fall in this one frame, and the item must come first.
  world.advance(0.125);  // 2.5 s
  EXPECT_EQ(calls, (std::vector<std::string>{"scanning again", "done"}));
  world.advance(1.0);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(TweenTest, KillingATargetInsideASequenceKeepsTheSequencesCallbacks) {
  group.alpha = 0;
  bool scanning = false;
  Tweens::sequence(world)
      .insert(0, Tweens::fade(group, 1, 1.0f).setEase(Ease::Linear))
      .insertCallback(1.5f, [&] { scanning = true; });
  world.advance(0.5);
  // Only the fade inside the sequence goes; the sequence keeps its own time, so the callback still
  // comes at 1.5 s.
  Tweens::kill(group);
  world.advance(0.5);
  EXPECT_NEAR(group.alpha, 0.5f, 1e-5f);
  world.advance(0.5);
  EXPECT_TRUE(scanning);
}

TEST_F(TweenTest, AppendPlacesItemsOneAfterAnother) {
  group.alpha = 1;
  int order = 0, calledAt = 0;
  auto& sequence = Tweens::sequence(world);
  // Each append starts where the previous item ends: the fade fills 0 to 0.5, the interval runs to
  // 0.75 and the callback sits there. A second call would set calledAt to 2.
  sequence.append(Tweens::fade(group, 0, 0.5f)).appendInterval(0.25f).appendCallback([&] { calledAt = ++order; });
  EXPECT_FLOAT_EQ(sequence.duration(), 0.75f);
  world.advance(0.5);
  EXPECT_EQ(calledAt, 0);
  world.advance(0.25);
  EXPECT_EQ(calledAt, 1);
}

TEST_F(TweenTest, ATweenOfADestroyedTargetStopsQuietly) {
  int done = 0;
  Tweens::fade(group, 0, 1.0f).onComplete([&] { ++done; });
  // The target goes before the tween has played a single frame, so the tween must notice this
  // without touching the fade group. It is dropped, not completed, so its callback stays silent.
  world.destroy(panel);
  world.advance(0.5);
  world.advance(1.0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(TweenManager::of(world).activeCount(), 0u);
}

// Starts a fade from inside a frame, the way a screen does when a status arrives.
class FadeOnFirstUpdate : public Component {
 public:
  explicit FadeOnFirstUpdate(FadeGroup& target) : target_(target) {}

 protected:
  void Update() override {
    // Update comes back every frame; without this guard each one would start another fade.
    if (started_) return;
    started_ = true;
    Tweens::fade(target_, 0, 1.0f).setEase(Ease::Linear);
  }

 private:
  FadeGroup& target_;
  bool started_ = false;
};

TEST_F(TweenTest, ATweenMadeDuringAFrameCountsFromThatFramesTime) {
  // Moves the clock off zero first, so that a tween counted from the world's start would show up
  // as a wrong alpha.
  world.advance(0.25);
  panel.addComponent<FadeOnFirstUpdate>(group);
  world.advance(0.25);  // made in this frame, at 0.5 s
  EXPECT_EQ(group.alpha, 1.0f);
  // One frame of 0.25 s after its creation the 1 s fade has done a quarter, 1 - 0.25 = 0.75.
  world.advance(0.25);
  EXPECT_NEAR(group.alpha, 0.75f, 1e-5f);
}

// Whatever a tween's outside code throws, standard or not, is logged once and the other tweens of
// that frame still play.
TEST_F(TweenTest, AThrowingCallbackIsLoggedOnceAndOthersGoOn) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    const char* logged;
  };
  const std::vector<Case> failures{
      {"standard", [] { throw std::runtime_error("boom"); }, "boom"},
      {"not standard", [] { throw 42; }, "unknown error"},
  };
  using Start = std::function<void(World&, FadeGroup&, const std::function<void()>&)>;
  // Three places where a tween calls outside code. Each entry starts one that throws within the
  // first 0.2 s frame, and paired with the two exceptions they make six runs.
  const std::vector<std::pair<const char*, Start>> places{
      {"completion", [](World&, FadeGroup& g, const std::function<void()>& fail) { Tweens::fade(g, 0, 0.1f).onComplete(fail); }},
      {"sequence callback",
       [](World& w, FadeGroup&, const std::function<void()>& fail) { Tweens::sequence(w).insertCallback(0.1f, fail); }},
      {"setter", [](World& w, FadeGroup&, const std::function<void()>& fail) {
         Tweens::value(w, [] { return 0.0f; }, [fail](const float&) { fail(); }, 1.0f, 0.1f);
       }},
  };
  for (const auto& failure : failures) {
    for (const auto& [place, start] : places) {
      SCOPED_TRACE(std::string(failure.name) + " exception from a " + place);
      // A new world and a new log capture for each run keep tweens and error counts from leaking
      // into the next.
      World w;
      auto& fading = w.createObject("Fading").addComponent<FadeGroup>();
      auto& filled = w.createObject("Filled").addComponent<Image>();
      filled.fillAmount = 1;
      ScopedLogCapture log;
      start(w, fading, failure.fail);
      bool second = false;
      // Started after the failing one, so it completes in the same frame only if the exception did
      // not cut the update short.
      Tweens::fillAmount(filled, 0, 0.1f).setEase(Ease::Linear).onComplete([&] { second = true; });
      w.advance(0.2);
      EXPECT_TRUE(second);
      EXPECT_EQ(filled.fillAmount, 0.0f);
      EXPECT_EQ(log->count(LogLevel::Error), 1u);
      EXPECT_TRUE(log->contains(LogLevel::Error, failure.logged));
      // Another frame must add no error: what has thrown once is not run again.
      w.advance(0.2);
      EXPECT_EQ(log->count(LogLevel::Error), 1u);
    }
  }
}

}  // namespace
}  // namespace zv
