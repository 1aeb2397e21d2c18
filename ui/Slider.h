#pragma once
#include "engine/Ref.h"
#include "ui/RectTransform.h"
#include "ui/Selectable.h"
#include "ui/UiEvent.h"

namespace zv {

// A scrollbar-type control with a value from 0 to 1. Pressing or dragging along it sets the value
// from the pointer's place; onPress and onRelease tell when the user takes and lets go of it (a
// transport stops following the play position meanwhile). Values set from code are clamped to
// 0..1. fillRect, when set, spans from the start to the value; handleRect sits at the value.
class Slider : public Selectable {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Direction direction = Direction::LeftToRight;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;

  UiEvent<float> onValueChanged;
  UiEvent<> onPress;
  UiEvent<> onRelease;

  float value() const { return value_; }
  // Notifies onValueChanged when the value changes.
  void setValue(float value);
  void setValueWithoutNotify(float value);

  void onPointerDown(Vector2 point) override;
  void onPointerDrag(Vector2 point) override;
  void onPointerUp(Vector2 point, bool inside) override;
  bool yieldsDragToScroll() const override { return false; }

  // Places the fill and the handle for the current value.
  void updateVisuals();

 protected:
  void Awake() override;

 private:
  void setFromPointer(Vector2 point);

  float value_ = 0;
};

}  // namespace zv
