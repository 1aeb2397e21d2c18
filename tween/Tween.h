#pragma once
#include <functional>
#include <memory>

#include "tween/Ease.h"

namespace zv {

class Lifetime;

// One animation over time, played by the world's TweenManager (or inside a Sequence). A tween
// reads its start value when it starts playing, eases from there to its end value over its
// duration, and then runs its completion callback. A tween whose target has been destroyed stops
// silently. Killing a tween leaves its target where it stands and skips the callback.
class Tween : public std::enable_shared_from_this<Tween> {
 public:
  // The easing of every tween that names none.
  static Ease defaultEase;

  virtual ~Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  Tween& setEase(Ease ease);
  Tween& onComplete(std::function<void()> callback);
  // Ties the tween to an object or component: it stops when that is destroyed, and
  // TweenManager::kill(target) finds it.
  Tween& setTarget(const Lifetime* target);

  float duration() const { return duration_; }
  Ease ease() const { return ease_; }
  const void* target() const { return target_; }
  bool isComplete() const { return complete_; }
  bool isActive() const { return !complete_ && !killed_; }
  void kill() { killed_ = true; }

  // Plays up to `elapsed` seconds after its start; returns true once it has finished.
  bool goTo(float elapsed);

 protected:
  explicit Tween(float duration, const Lifetime* target = nullptr);

  // First frame: read start values.
  virtual void begin() {}
  virtual void apply(float easedFraction) = 0;
  // Moves to elapsed seconds (at most the duration); easing and apply by default.
  virtual void advance(float elapsed);
  // Kills what it plays for target (sequences reach into their contents).
  virtual void killFor(const void* target);

 private:
  friend class Sequence;
  friend class TweenManager;

  bool targetGone() const;

  float duration_;
  Ease ease_;
  const void* target_ = nullptr;
  std::weak_ptr<const void> targetToken_;
  bool hasTarget_ = false;
  std::function<void()> onComplete_;
  bool started_ = false;
  bool complete_ = false;
  bool killed_ = false;
  bool nested_ = false;
  double startTime_ = 0;
};

}  // namespace zv
