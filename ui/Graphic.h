#pragma once
#include "engine/Component.h"
#include "engine/Color.h"
#include "ui/Rect.h"

namespace zv {

struct DrawContext;
class RectTransform;

// Something drawn in its object's RectTransform. Graphics with raycastTarget set catch pointer
// presses (and stop them reaching what lies below).
class Graphic : public Component {
 public:
  Color color;
  bool raycastTarget = true;

  // Multiplies color while drawing; buttons and sliders use it for their pressed and disabled looks.
  Color tint;

  virtual void draw(const DrawContext& context) const = 0;

 protected:
  Color drawColor() const { return color * tint; }
};

}  // namespace zv
