/*
 * Places the children one below another by moving a running top offset, then optionally fits the
 * group's own height to where that offset ended.
 */
#include "ui/VerticalLayoutGroup.h"

#include "engine/Object.h"
#include "ui/ChildLayout.h"
#include "ui/RectTransform.h"

namespace zv {

void VerticalLayoutGroup::applyLayout() {
  auto* own = object().getComponent<RectTransform>();
  if (!own) return;
  const float inner = own->rect().width - padding.left - padding.right;
  float top = padding.top;
  for (auto* child : ChildLayout::children(object())) {
    const float height = child->rect().height;
    const float width = childControlWidth ? inner : child->rect().width;
    const float room = inner - width;
    const float left = padding.left + (childAlignment == Align::Center ? room / 2
                                       : childAlignment == Align::End  ? room
                                                                       : 0);
    ChildLayout::placeTopLeft(*child, left, top, width, height);
    top += height + spacing;
  }
  // The last child's trailing spacing is taken off: padding 10, heights 30 and 40 and spacing 5
  // leave top at 90, so the content ends at 85.
  if (fitHeightToContent) {
    const bool any = top > padding.top;
    ChildLayout::setHeightKeepingTop(*own, top - (any ? spacing : 0) + padding.bottom);
  }
}

}  // namespace zv
