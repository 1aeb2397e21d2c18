/*
 * Turns a press released over the button into a click.
 */
#include "ui/Button.h"

namespace zv {

bool Button::press() {
  if (!isInteractable()) return false;
  onClick.invoke();
  return true;
}

void Button::onPointerUp(Vector2 point, bool inside) {
  // Read first, since the base class handles the release too.
  const bool wasPressed = isPressed();
  Selectable::onPointerUp(point, inside);
  if (wasPressed && inside) press();
}

}  // namespace zv
