#pragma once
#include "engine/Component.h"
#include "engine/Ref.h"
#include "ui/LayoutController.h"
#include "ui/RectTransform.h"
#include "ui/Vector2.h"

namespace zv {

// A viewport onto a larger content rectangle (a direct child, usually with a layout group that
// fits its height): dragging or the mouse wheel moves the content, kept so that it never leaves a
// gap at the edges (content smaller than the viewport stays at the top left). With clipContent,
// nothing outside the viewport is drawn or pressed. A press that moves further than dragThreshold
// becomes a scroll and the button under it is not clicked; sliders keep their drag.
class ScrollView : public Component, public LayoutController {
 public:
  Ref<RectTransform> content;
  bool horizontal = false;
  bool vertical = true;
  bool clipContent = true;
  float dragThreshold = 12.0f;  // target pixels
  float wheelStep = 90.0f;      // canvas units a wheel notch

  // Moves the content by a canvas-space amount, then keeps it inside.
  void scrollBy(Vector2 delta);
  // Content at its top (and left) edge.
  void scrollToStart();

  void applyLayout() override;

 private:
  void keepInside(bool toStart = false);
};

}  // namespace zv
