#pragma once
#include <functional>

#include "tween/Sequence.h"
#include "tween/ValueTween.h"
#include "ui/Vector2.h"
#include "ui/Vector3.h"

namespace zv {

class Component;
class FadeGroup;
class Image;
class Lifetime;
class RectTransform;
class World;

// The tweens the UI uses, started at once on the target's world and tied to the target.
// Each returns the playing tween for chaining: Tweens::scale(rt, {1, 1, 1}, 0.5f).setEase(Ease::OutBounce).
class Tweens {
 public:
  static ValueTween<float>& fade(FadeGroup& group, float to, float duration);
  static ValueTween<Vector3>& scale(RectTransform& rect, Vector3 to, float duration);
  static ValueTween<float>& anchorPosX(RectTransform& rect, float to, float duration);
  static ValueTween<Vector2>& anchorPos(RectTransform& rect, Vector2 to, float duration);
  static ValueTween<float>& fillAmount(Image& image, float to, float duration);
  // Any float, tied to target (may be null).
  static ValueTween<float>& value(World& world, std::function<float()> get, std::function<void(const float&)> set,
                                  float to, float duration, const Lifetime* target = nullptr);
  static Sequence& sequence(World& world);
  // Stops every tween of the target where it stands.
  static void kill(Component& target);
};

}  // namespace zv
