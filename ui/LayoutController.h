#pragma once

namespace zv {

// A component that sizes or places rectangles (its own or its children's). The renderer and the
// input system apply every active controller, parents first, before they look at the rectangles.
class LayoutController {
 public:
  virtual ~LayoutController() = default;
  virtual void applyLayout() = 0;

  // Applies the controllers of object and its active subtree, parents first.
  static void applyTree(class Object& object);
};

}  // namespace zv
