/*
 * Keeps the pressed state that pointer events set and clear; refreshTint carries it to the
 * graphic. Interactability is worked out anew at each call, from the element up through its fade
 * groups.
 */
#include "ui/Selectable.h"

#include "engine/Object.h"
#include "ui/FadeGroup.h"

namespace zv {

bool Selectable::isInteractable() const {
  return interactable && isActiveAndEnabled() && FadeGroup::effectiveInteractable(object());
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = object().getComponent<Graphic>();
}

void Selectable::onPointerDown(Vector2) { pressed_ = true; }
void Selectable::onPointerDrag(Vector2) {}
void Selectable::onPointerUp(Vector2, bool) { pressed_ = false; }

void Selectable::refreshTint() {
  if (!targetGraphic) return;
  // Disabled wins over pressed.
  targetGraphic->tint = !isInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor;
}

}  // namespace zv
