#pragma once
#include <optional>
#include <vector>

#include "ui/Affine2.h"
#include "ui/Rect.h"

namespace zv {

class Canvas;
class Object;
class World;

// One object of a UI tree as drawing and hit testing see it: its rectangle in own space, the map
// from own space to the target, and the alpha of the fade groups above and on it.
struct UiNode {
  Rect rect;
  Affine2 toTarget;
  float alpha = 1.0f;

  // The node for object below parent; none when the object is inactive or faded out entirely.
  // With forInput, a fade group that does not block raycasts also hides the subtree.
  static std::optional<UiNode> resolve(const Object& object, const UiNode& parent, bool forInput = false);

  // The top-level canvases of the world, bottom first (sort order, then scene order).
  static std::vector<Canvas*> canvases(const World& world);
  // Canvas space to target pixels (y flipped) for a target of the given size; a zero size keeps
  // canvas units.
  static Affine2 canvasToTarget(const Canvas& canvas, float targetWidth, float targetHeight);
};

}  // namespace zv
