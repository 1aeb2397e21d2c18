/*
 * Rewrites its RectTransform's sizeDelta so that the rectangle keeps the wanted ratio within its
 * parent's space.
 */
#include "ui/AspectRatioFitter.h"

#include <algorithm>

#include "engine/Object.h"
#include "ui/RectTransform.h"

namespace zv {

void AspectRatioFitter::applyLayout() {
  auto* rt = object().getComponent<RectTransform>();
  if (!rt || aspectMode == Mode::None || !(aspectRatio > 0)) return;
  Rect parent;
  Affine2 ignored;
  RectTransform::parentSpace(object(), parent, ignored);
  // The part of the size that comes from the anchors. sizeDelta is added on top of it, so the
  // modes below subtract it from the side they want.
  const Vector2 span = parent.size().scale(rt->anchorMax - rt->anchorMin);
  const Rect own = rt->rectIn(parent);
  switch (aspectMode) {
    case Mode::WidthControlsHeight:
      rt->sizeDelta.y = own.width / aspectRatio - span.y;
      break;
    case Mode::HeightControlsWidth:
      rt->sizeDelta.x = own.height * aspectRatio - span.x;
      break;
    case Mode::FitInParent:
    case Mode::EnvelopeParent: {
      if (parent.width <= 0 || parent.height <= 0) return;
      const bool widerParent = parent.width / parent.height > aspectRatio;
      // With a 1080 x 1920 parent and ratio 1 the parent is not wider, so fitting goes by width
      // (1080 x 1080, sizeDelta 0, -840) and enveloping by height (1920 x 1920, sizeDelta 840, 0).
      const bool byHeight = (aspectMode == Mode::FitInParent) == widerParent;
      const Vector2 size = byHeight ? Vector2{parent.height * aspectRatio, parent.height}
                                    : Vector2{parent.width, parent.width / aspectRatio};
      rt->anchorMin = {0, 0};
      rt->anchorMax = {1, 1};
      rt->anchoredPosition = {0, 0};
      rt->sizeDelta = size - parent.size();
      break;
    }
    case Mode::None:
      break;
  }
}

}  // namespace zv
