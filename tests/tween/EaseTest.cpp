/*
 * Evaluates the easing curves as plain functions of time, with no world or running tween. One test
 * walks the enum and checks both end points, one compares a table of interior points, and one
 * passes times outside 0 to 1. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "tween/Ease.h"

namespace zv {
namespace {

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  // The loop casts plain integers, so the enum values must stay contiguous, and a curve placed
  // after InOutBounce would not be checked.
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
    SCOPED_TRACE(e);
    EXPECT_NEAR(evaluate(static_cast<Ease>(e), 0.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(evaluate(static_cast<Ease>(e), 1.0f), 1.0f, 1e-5f);
  }
}

TEST(EaseTest, KnownPointsOfThePennerCurves) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InSine, 0.5f, 0.29289f},
      {Ease::OutExpo, 0.5f, 0.96875f},
      // Out-bounce: the first drop lands at 1/2.75, then bounces of 0.25, 0.0625, 0.015625.
      {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::OutBounce, 0.8f, 0.94f},
      {Ease::OutBounce, 0.25f, 0.4726563f},
      {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::InOutBounce, 0.5f, 0.5f},
      {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InOutBack, 0.25f, -0.0996818f},
      {Ease::InElastic, 0.9f, -0.25f},
      {Ease::OutElastic, 0.1f, 1.25f},
      // In-out elastic swings with a period of 0.45, not the 0.3 of the one-sided forms.
      {Ease::InOutElastic, 0.25f, 0.0119694f},
      {Ease::InOutElastic, 0.4f, -0.1174616f},
      {Ease::InOutElastic, 0.75f, 0.9880306f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    SCOPED_TRACE(c.t);
    EXPECT_NEAR(evaluate(c.ease, c.t), c.expected, 1e-4f);
  }
}

TEST(EaseTest, TimeOutsideTheRangeIsClamped) {
  // Without the clamp out-quad at -1 would give 1 - 2 * 2 = -3.
  EXPECT_EQ(evaluate(Ease::OutQuad, -1.0f), 0.0f);
  EXPECT_EQ(evaluate(Ease::OutBounce, 2.0f), 1.0f);
}

}  // namespace
}  // namespace zv
