/*
 * Builds the ready-made UI tweens. Each shortcut wraps one property in a getter and a setter and
 * passes them to start, which creates the tween and hands it to the world's manager.
 */
#include "tween/Tweens.h"

#include "engine/Component.h"
#include "engine/World.h"
#include "tween/TweenManager.h"
#include "ui/FadeGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

namespace zv {
namespace {

// The returned reference stays valid while the manager's list or a sequence holds the tween. Its
// start value is read on the first step, so from, setEase and the like can still be chained after
// this call.
template <class T>
ValueTween<T>& start(World& world, std::function<T()> get, std::function<void(const T&)> set, T to, float duration,
                     const Lifetime* target) {
  auto tween = std::make_shared<ValueTween<T>>(std::move(get), std::move(set), to, duration, target);
  TweenManager::of(world).play(tween);
  return *tween;
}

}  // namespace

ValueTween<float>& Tweens::fade(FadeGroup& group, float to, float duration) {
  // The lambdas hold a plain reference to the group. Passing the group as target as well is what
  // stops the tween before it touches a destroyed one; the other shortcuts rely on the same
  // pairing.
  return start<float>(
      group.world(), [&group] { return group.alpha; }, [&group](const float& v) { group.alpha = v; }, to, duration,
      &group);
}

ValueTween<Vector3>& Tweens::scale(RectTransform& rect, Vector3 to, float duration) {
  return start<Vector3>(
      rect.world(), [&rect] { return rect.localScale; }, [&rect](const Vector3& v) { rect.localScale = v; }, to,
      duration, &rect);
}

ValueTween<float>& Tweens::anchorPosX(RectTransform& rect, float to, float duration) {
  // Only x is read and written, so another tween can move y at the same time.
  return start<float>(
      rect.world(), [&rect] { return rect.anchoredPosition.x; },
      [&rect](const float& v) { rect.anchoredPosition.x = v; }, to, duration, &rect);
}

ValueTween<Vector2>& Tweens::anchorPos(RectTransform& rect, Vector2 to, float duration) {
  return start<Vector2>(
      rect.world(), [&rect] { return rect.anchoredPosition; },
      [&rect](const Vector2& v) { rect.anchoredPosition = v; }, to, duration, &rect);
}

ValueTween<float>& Tweens::fillAmount(Image& image, float to, float duration) {
  return start<float>(
      image.world(), [&image] { return image.fillAmount; }, [&image](const float& v) { image.fillAmount = v; }, to,
      duration, &image);
}

ValueTween<float>& Tweens::value(World& world, std::function<float()> get, std::function<void(const float&)> set,
                                 float to, float duration, const Lifetime* target) {
  return start<float>(world, std::move(get), std::move(set), to, duration, target);
}

// An empty sequence has zero duration and would complete on its first step, so fill it before the
// manager's next tick.
Sequence& Tweens::sequence(World& world) {
  auto sequence = std::make_shared<Sequence>();
  TweenManager::of(world).play(sequence);
  return *sequence;
}

void Tweens::kill(Component& target) { TweenManager::of(target.world()).kill(&target); }

}  // namespace zv
