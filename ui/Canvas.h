#pragma once
#include "engine/Component.h"
#include "ui/Vector2.h"

namespace zv {

class RectTransform;

// The root of a UI tree: the object it sits on gets a RectTransform covering the reference
// resolution (portrait 1080 x 1920 for the phone app, 1920 x 1080 for the console). Canvases are
// drawn in sortOrder (then creation order); later ones lie on top and get input first.
class Canvas : public Component {
 public:
  explicit Canvas(Vector2 referenceResolution = {1080.0f, 1920.0f}, int sortOrder = 0);

  Vector2 referenceResolution;
  int sortOrder;

  RectTransform& rectTransform();
  // Brings the root rectangle in line with referenceResolution.
  void refresh();

 protected:
  void Awake() override { refresh(); }
};

}  // namespace zv
