#pragma once
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Color.h"
#include "ui/Graphic.h"
#include "ui/Vector2.h"

namespace zv {

// Base of the elements a pointer can press (buttons, sliders). The event system gives a press to
// the topmost one under the pointer and then sends it the drag and the release.
// The target graphic (by default the Graphic on the same object) is tinted for the pressed and
// disabled states.
class Selectable : public Component {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor = Color::rgb(200, 200, 200);
  Color disabledColor = Color::rgb(200, 200, 200, 0.5f);

  // Interactable, enabled, active, and not under a non-interactable fade group.
  bool isInteractable() const;
  bool isPressed() const { return pressed_; }

  // Points are in canvas space.
  virtual void onPointerDown(Vector2 point);
  virtual void onPointerDrag(Vector2 point);
  // inside: the pointer was released over this element.
  virtual void onPointerUp(Vector2 point, bool inside);

  void refreshTint();
  // Whether a drag that starts on this element may turn into scrolling its scroll view.
  virtual bool yieldsDragToScroll() const { return true; }

 protected:
  void Awake() override;
  void OnDisable() override { pressed_ = false; }

 private:
  bool pressed_ = false;
};

}  // namespace zv
