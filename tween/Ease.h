#pragma once

namespace zv {

// Robert Penner's easing curves. Tweens that name none use Tween::defaultEase, OutQuad unless a
// program changes it: a quick start that settles gently, the usual default for UI motion.
enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
};

// The eased fraction for t in 0..1 (t is clamped); 0 and 1 map to themselves.
float evaluate(Ease ease, float t);

}  // namespace zv
