/*
 * Turns a pointer's place into a value and the value into anchors of the fill and handle. Pointer
 * input goes through setFromPointer to setValue, which clamps, moves the visuals and then
 * notifies, so a listener sees the new state.
 */
#include "ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"

namespace zv {

void Slider::Awake() {
  Selectable::Awake();
  updateVisuals();
}

void Slider::setValue(float value) {
  const float before = value_;
  setValueWithoutNotify(value);
  // Compares after clamping: setting 1.5 while at 1 does not notify.
  if (value_ != before) onValueChanged.invoke(value_);
}

void Slider::setValueWithoutNotify(float value) {
  // NaN would pass through clamp, so it becomes 0.
  value_ = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
  updateVisuals();
}

void Slider::onPointerDown(Vector2 point) {
  // Sets pressed first, so onPress listeners already see it; they run before the value moves.
  Selectable::onPointerDown(point);
  onPress.invoke();
  setFromPointer(point);
}

void Slider::onPointerDrag(Vector2 point) {
  if (isPressed()) setFromPointer(point);
}

void Slider::onPointerUp(Vector2 point, bool inside) {
  // Read before the base clears it; a release after being disabled mid-press stays silent.
  const bool wasPressed = isPressed();
  Selectable::onPointerUp(point, inside);
  if (wasPressed) onRelease.invoke();
}

void Slider::setFromPointer(Vector2 point) {
  auto* rt = object().getComponent<RectTransform>();
  if (!rt) return;
  auto inverse = rt->localToCanvas().inverse();
  if (!inverse) return;
  const Rect r = rt->rect();
  const Vector2 local = inverse->apply(point);
  const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  const float length = horizontal ? r.width : r.height;
  if (length <= 0) return;
  // Measured from the low edge, since the local origin is the pivot. Right to left, a pointer 50
  // along 200 gives 0.25, then 0.75.
  float fraction = horizontal ? (local.x - r.x) / length : (local.y - r.y) / length;
  if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) fraction = 1 - fraction;
  setValue(fraction);
}

void Slider::updateVisuals() {
  const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  const int axis = horizontal ? 0 : 1;
  auto setAxis = [axis](Vector2& v, float value) { (axis == 0 ? v.x : v.y) = value; };
  if (fillRect) {
    // Reversed at 0.3, the fill spans 0.7 to 1 and the handle sits at 0.7; the other axis keeps
    // its anchors.
    setAxis(fillRect->anchorMin, reversed ? 1 - value_ : 0);
    setAxis(fillRect->anchorMax, reversed ? 1 : value_);
  }
  if (handleRect) {
    const float at = reversed ? 1 - value_ : value_;
    setAxis(handleRect->anchorMin, at);
    setAxis(handleRect->anchorMax, at);
  }
}

}  // namespace zv
