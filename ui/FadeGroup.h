#pragma once
#include "engine/Component.h"

namespace zv {

class Object;

// Fades a whole subtree: alpha multiplies down the tree with every fade group above. A subtree
// whose alpha is zero, or whose group does not block raycasts, takes no pointer presses; a
// non-interactable group makes every button and slider under it non-interactable.
class FadeGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;

  // Product of the alphas of the enabled fade groups on object and its ancestors.
  static float effectiveAlpha(const Object& object);
  static bool effectiveInteractable(const Object& object);
};

}  // namespace zv
