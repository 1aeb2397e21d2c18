/*
 * Runs the life of a single tween: goTo checks that it may still play, calls begin once, advances
 * it and finally marks it complete. Subclasses supply apply, or replace advance altogether.
 */
#include "tween/Tween.h"

#include <algorithm>

#include "engine/Lifetime.h"
#include "engine/Guarded.h"

namespace zv {

Ease Tween::defaultEase = Ease::OutQuad;

Tween::Tween(float duration, const Lifetime* target) : duration_(std::max(0.0f, duration)), ease_(defaultEase) {
  setTarget(target);
}

Tween& Tween::setEase(Ease ease) {
  ease_ = ease;
  return *this;
}

Tween& Tween::onComplete(std::function<void()> callback) {
  onComplete_ = std::move(callback);
  return *this;
}

Tween& Tween::setTarget(const Lifetime* target) {
  target_ = target;
  // An empty token also reads as expired, so this flag keeps a tween without a target from
  // counting as orphaned.
  hasTarget_ = target != nullptr;
  targetToken_ = target ? target->aliveToken() : std::weak_ptr<const void>();
  return *this;
}

bool Tween::targetGone() const { return hasTarget_ && targetToken_.expired(); }

bool Tween::goTo(float elapsed) {
  if (!isActive()) return true;
  if (targetGone()) {
    killed_ = true;
    return true;
  }
  if (!started_) {
    started_ = true;
    begin();
  }
  advance(std::min(elapsed, duration_));
  // The step itself may have killed the tween; it then counts as finished, but its completion
  // callback is skipped.
  if (elapsed < duration_ || !isActive()) return !isActive();
  complete_ = true;
  if (onComplete_) guarded("A tween's completion callback", onComplete_);
  return true;
}

void Tween::advance(float elapsed) {
  // A zero duration jumps straight to the end value instead of dividing by zero.
  apply(evaluate(ease_, duration_ > 0 ? elapsed / duration_ : 1.0f));
}

void Tween::killFor(const void* target) {
  if (target_ == target) kill();
}

}  // namespace zv
