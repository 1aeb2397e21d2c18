/*
 * Removes the tutorial overlay at once when the settings already hold its key, and otherwise
 * writes the key in the first update where no visible alert covers it. Both fades share one
 * helper, which destroys its target when the tween completes.
 */
#include "app/animations/TutorialAnimation.h"

#include "app/alert/NativeAlert.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "tween/Tweens.h"
#include "ui/FadeGroup.h"

namespace zv {
namespace {

// Fades group out over 0.5 s and then removes `remove`.
void fadeOutThenRemove(zv::FadeGroup& group, Object& remove) {
  // The tween completes half a second later, when the target may already be gone, so the callback
  // holds a Ref and tests it.
  Ref<Object> target(remove);
  Tweens::fade(group, 0.0f, 0.5f).onComplete([target] {
    if (target) target->world().destroy(*target);
  });
}

}  // namespace

void TutorialAnimation::Start() {
  Settings* settings = world().service<Settings>();
  if (!settings) {
    Log::warning("TutorialAnimation: no settings store, the tutorial cannot be remembered as seen");
    return;
  }
  if (settings->has(WatchedKey)) {
    // Keeps Update from writing the key again should it still run before the removal.
    seen_ = true;
    world().destroy(object());
  }
}

void TutorialAnimation::Update() {
  if (seen_) return;
  const NativeAlert* alert = NativeAlert::find(world());
  // A held alert is out of sight, so it does not count as covering the overlay.
  if (alert && alert->isShowing() && !alert->isHeld()) return;  // covered: not seen yet
  seen_ = true;
  if (Settings* settings = world().service<Settings>()) settings->setInt(WatchedKey, 1);
}

void TutorialAnimation::CloseModal() {
  if (FadeGroup) fadeOutThenRemove(*FadeGroup, object());
}

void TutorialAnimation::HideSwipeIndicator() {
  if (SwipeIndicatorCG) fadeOutThenRemove(*SwipeIndicatorCG, SwipeIndicatorCG->object());
}

}  // namespace zv
