#pragma once
#include "ui/Selectable.h"
#include "ui/UiEvent.h"

namespace zv {

// Runs onClick when pressed and released over it while interactable (mouse or touch), or when
// press() is called (keyboard shortcuts).
class Button : public Selectable {
 public:
  UiEvent<> onClick;

  // Clicks if interactable; returns whether it did.
  bool press();

  void onPointerUp(Vector2 point, bool inside) override;
};

}  // namespace zv
