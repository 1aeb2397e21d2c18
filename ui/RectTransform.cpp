/*
 * Turns anchors, pivot and offsets into a rectangle and a map. rectIn and localMatrixIn resolve
 * one level against a given parent; rect and localToCanvas get that parent from parentSpace, which
 * calls them again on the nearest ancestor with a RectTransform, and so on up to the root.
 */
#include "ui/RectTransform.h"

#include "engine/Object.h"

namespace zv {

Vector2 RectTransform::offsetMin() const { return anchoredPosition - sizeDelta.scale(pivot); }

Vector2 RectTransform::offsetMax() const {
  return anchoredPosition + sizeDelta.scale(Vector2{1, 1} - pivot);
}

// Moves the low corner and leaves offsetMax as it was: with pivot 0.5, size 100 and position 0, a
// value of -30 gives size 80 and position 10, so the high corner stays at 50.
void RectTransform::setOffsetMin(Vector2 value) {
  const Vector2 offset = value - offsetMin();
  sizeDelta = sizeDelta - offset;
  anchoredPosition = anchoredPosition + offset.scale(Vector2{1, 1} - pivot);
}

void RectTransform::setOffsetMax(Vector2 value) {
  const Vector2 offset = value - offsetMax();
  sizeDelta = sizeDelta + offset;
  anchoredPosition = anchoredPosition + offset.scale(pivot);
}

void RectTransform::set(Vector2 anchorMinValue, Vector2 anchorMaxValue, Vector2 offsetMinValue,
                        Vector2 offsetMaxValue) {
  anchorMin = anchorMinValue;
  anchorMax = anchorMaxValue;
  sizeDelta = offsetMaxValue - offsetMinValue;
  anchoredPosition = offsetMinValue + sizeDelta.scale(pivot);
}

void RectTransform::place(Vector2 anchor, Vector2 position, Vector2 size) {
  anchorMin = anchorMax = pivot = anchor;
  anchoredPosition = position;
  sizeDelta = size;
}

Rect RectTransform::rectIn(const Rect& parentRect) const {
  // Anchors 0 to 1 in a parent 200 wide with sizeDelta -20 give 180; equal anchors leave just
  // sizeDelta.
  const Vector2 size = parentRect.size().scale(anchorMax - anchorMin) + sizeDelta;
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Affine2 RectTransform::localMatrixIn(const Rect& parentRect) const {
  const Vector2 anchorPoint = anchorMin + (anchorMax - anchorMin).scale(pivot);
  const Vector2 pivotInParent = parentRect.min() + parentRect.size().scale(anchorPoint) + anchoredPosition;
  // Applied right to left: scale and turn about the pivot, which is the local origin, then move.
  return Affine2::translate(pivotInParent) * Affine2::rotateDegrees(localEulerAngles.z) *
         Affine2::scale(localScale.x, localScale.y);
}

void RectTransform::parentSpace(const Object& object, Rect& parentRect, Affine2& parentToCanvas) {
  // Without such an ancestor the parent stays empty, so anchors have no effect and the size is
  // sizeDelta.
  parentRect = Rect{};
  parentToCanvas = Affine2{};
  for (Object* at = object.parent(); at; at = at->parent()) {
    if (auto* rt = at->getComponent<RectTransform>()) {
      parentRect = rt->rect();
      parentToCanvas = rt->localToCanvas();
      return;
    }
  }
}

Rect RectTransform::rect() const {
  Rect parentRect;
  Affine2 ignored;
  parentSpace(object(), parentRect, ignored);
  return rectIn(parentRect);
}

Affine2 RectTransform::localToCanvas() const {
  Rect parentRect;
  Affine2 parentToCanvas;
  parentSpace(object(), parentRect, parentToCanvas);
  return parentToCanvas * localMatrixIn(parentRect);
}

std::array<Vector2, 4> RectTransform::canvasCorners() const {
  const Rect r = rect();
  const Affine2 m = localToCanvas();
  return {m.apply({r.x, r.y}), m.apply({r.x, r.yMax()}), m.apply({r.xMax(), r.yMax()}), m.apply({r.xMax(), r.y})};
}

bool RectTransform::containsCanvasPoint(Vector2 point) const {
  // No inverse, as with a zero scale, means no point is inside.
  auto inverse = localToCanvas().inverse();
  return inverse && rect().contains(inverse->apply(point));
}

}  // namespace zv
