#pragma once
#include <vector>

#include "ui/Rect.h"

namespace zv {

class Object;
class RectTransform;

// Helpers the layout groups share.
class ChildLayout {
 public:
  // The active children that have a RectTransform, in sibling order.
  static std::vector<RectTransform*> children(const Object& parent);
  // Puts child's rectangle at (left, top) below the parent's top-left corner, of the given size.
  static void placeTopLeft(RectTransform& child, float left, float top, float width, float height);
  // Makes the parent's height equal `height`, keeping its top edge where it is.
  static void setHeightKeepingTop(RectTransform& parent, float height);
};

}  // namespace zv
