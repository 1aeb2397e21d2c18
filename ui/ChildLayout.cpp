/*
 * Shared arithmetic for layout groups, which think in offsets from the top left while
 * RectTransforms place a pivot with y pointing up.
 */
#include "ui/ChildLayout.h"

#include "engine/Object.h"
#include "ui/RectTransform.h"

namespace zv {

std::vector<RectTransform*> ChildLayout::children(const Object& parent) {
  std::vector<RectTransform*> out;
  for (auto* child : parent.children()) {
    if (!child->activeSelf()) continue;
    if (auto* rt = child->getComponent<RectTransform>()) out.push_back(rt);
  }
  return out;
}

void ChildLayout::placeTopLeft(RectTransform& child, float left, float top, float width, float height) {
  child.anchorMin = child.anchorMax = {0, 1};
  child.sizeDelta = {width, height};
  // A 100 x 50 child with a centred pivot at left 10, top 20 gets the position (60, -45).
  child.anchoredPosition = {left + width * child.pivot.x, -(top + height * (1 - child.pivot.y))};
}

void ChildLayout::setHeightKeepingTop(RectTransform& parent, float height) {
  const Rect before = parent.rect();
  const float grow = height - before.height;
  if (grow == 0) return;
  parent.sizeDelta.y += grow;
  // Growing by 40 around a centred pivot would lift the top by 20, so the pivot moves down by 20.
  parent.anchoredPosition.y -= grow * (1 - parent.pivot.y);
}

}  // namespace zv
