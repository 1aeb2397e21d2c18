/*
 * Keeps the list of playing tweens for one world and steps them once a frame. play stamps the
 * start time, tick turns the world's clock into elapsed seconds for each tween, and finished or
 * nested ones are swept out at the end of the step. Killing only marks a tween, so the list is not
 * changed while a step is running.
 */
#include "tween/TweenManager.h"

#include <algorithm>

#include "engine/Guarded.h"
#include "engine/Lifetime.h"
#include "engine/World.h"
#include "tween/Tween.h"

namespace zv {

TweenManager& TweenManager::of(World& world) {
  if (auto* existing = world.service<TweenManager>()) return *existing;
  return world.installService(std::make_shared<TweenManager>(world), FrameStage::Animate, &TweenManager::tick);
}

void TweenManager::play(const std::shared_ptr<Tween>& tween) {
  tween->startTime_ = world_.time();
  playing_.push_back(tween);
}

void TweenManager::kill(const Lifetime* target) {
  if (!target) return;
  // killFor is virtual, so a sequence passes the request on to the tweens it holds.
  for (auto& tween : playing_) tween->killFor(target);
}

void TweenManager::killAll() {
  for (auto& tween : playing_) tween->kill();
}

bool TweenManager::isTweening(const Lifetime* target) const {
  return std::any_of(playing_.begin(), playing_.end(), [target](const auto& tween) {
    return tween->isActive() && !tween->nested_ && tween->target() == target;
  });
}

// A sequence counts as one, whatever it contains.
std::size_t TweenManager::activeCount() const {
  return static_cast<std::size_t>(std::count_if(playing_.begin(), playing_.end(), [](const auto& tween) {
    return tween->isActive() && !tween->nested_;
  }));
}

void TweenManager::tick() {
  const double now = world_.time();
  // Tweens started by callbacks during this step are played from the next frame on.
  const auto current = playing_;
  // Activity is checked on each turn because an earlier tween's callback may have killed this one.
  for (const auto& tween : current) {
    if (tween->nested_ || !tween->isActive()) continue;
    // A setter that throws stops its own tween only, logged once.
    const float elapsed = static_cast<float>(now - tween->startTime_);
    if (!guarded("A tween", [&] { tween->goTo(elapsed); })) tween->kill();
  }
  std::erase_if(playing_, [](const auto& tween) { return tween->nested_ || !tween->isActive(); });
}

}  // namespace zv
