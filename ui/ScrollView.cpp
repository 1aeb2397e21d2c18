#include "ui/ScrollView.h"

#include "engine/Object.h"

namespace zv {
namespace {

// How far [low, high] must move to cover [viewLow, viewHigh], or to sit at its start edge when it is
// shorter. atHigh: the start edge is the high one (the top, for y upwards).
float correction(float low, float high, float viewLow, float viewHigh, bool atHigh, bool toStart) {
  if (toStart || high - low <= viewHigh - viewLow) return atHigh ? viewHigh - high : viewLow - low;
  if (high < viewHigh) return viewHigh - high;
  if (low > viewLow) return viewLow - low;
  return 0;
}

}  // namespace

void ScrollView::scrollBy(Vector2 delta) {
  if (!content) return;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  content->anchoredPosition = content->anchoredPosition + delta;
  keepInside();
}

void ScrollView::scrollToStart() { keepInside(true); }

void ScrollView::applyLayout() {
  // The content's own layout first, so its size is current.
  if (content) LayoutController::applyTree(content->object());
  keepInside();
}

void ScrollView::keepInside(bool toStart) {
  auto* view = object().getComponent<RectTransform>();
  if (!view || !content) return;
  const Rect v = view->rect();
  const Rect c = content->rectIn(v);
  const Affine2 m = content->localMatrixIn(v);
  const Vector2 low = m.apply(c.min()), high = m.apply({c.xMax(), c.yMax()});
  Vector2 shift;
  if (horizontal) shift.x = correction(low.x, high.x, v.x, v.xMax(), false, toStart);
  if (vertical) shift.y = correction(low.y, high.y, v.y, v.yMax(), true, toStart);
  content->anchoredPosition = content->anchoredPosition + shift;
}

}  // namespace zv
