/*
 * Lays the splash out once at start as a tween sequence with overlapping steps.
 */
#include "app/animations/NewIntroAnimation.h"

#include "engine/Object.h"
#include "engine/World.h"
#include "tween/Tweens.h"
#include "ui/FadeGroup.h"
#include "ui/RectTransform.h"

namespace zv {

void NewIntroAnimation::Start() {
  Sequence& sequence = Tweens::sequence(world());
  sequence.setTarget(this);
  if (SplashRT) sequence.insert(0.0f, Tweens::scale(*SplashRT, {1.05f, 1.05f, 1.0f}, 3.0f));
  if (FadeGroup) sequence.insert(2.0f, Tweens::fade(*FadeGroup, 0.0f, 1.0f));
  // Held as a Ref and tested in the callback, because the object may be destroyed before 3 s.
  Ref<Object> self(object());
  sequence.insertCallback(3.0f, [self] {
    if (self) self->world().destroy(*self);
  });
}

}  // namespace zv
