#pragma once
#include <array>

#include "engine/Component.h"
#include "ui/Affine2.h"
#include "ui/Rect.h"
#include "ui/Vector2.h"
#include "ui/Vector3.h"

namespace zv {

// The layout rectangle of a UI object, resolved against its parent's rectangle the standard anchor
// way (y grows upwards, units are canvas pixels):
//   anchorMin/anchorMax  fractions of the parent's rectangle the corners are tied to
//   pivot                the point (fractions of this rectangle) that position, scale and rotation use
//   anchoredPosition     the pivot's offset from the anchors' reference point
//   sizeDelta            this rectangle's size minus the anchors' span
// Local scale and rotation (degrees about z) apply about the pivot. An object without a
// RectTransform passes its parent's rectangle through unchanged.
class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100.0f, 100.0f};
  Vector2 pivot{0.5f, 0.5f};
  Vector3 localScale{1.0f, 1.0f, 1.0f};
  Vector3 localEulerAngles;  // only z turns a 2D element

  // Corner offsets from the anchors, as a layout editor shows them.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void setOffsetMin(Vector2 value);
  void setOffsetMax(Vector2 value);
  // Anchors, offsets and pivot in one call: stretch over the parent with margins, for example.
  void set(Vector2 anchorMinValue, Vector2 anchorMaxValue, Vector2 offsetMinValue, Vector2 offsetMaxValue);
  // Fixed size at a point of the parent: anchors and pivot at `anchor`, pivot offset `position`.
  void place(Vector2 anchor, Vector2 position, Vector2 size);
  // Full-size over the parent.
  void stretch() { set({0, 0}, {1, 1}, {0, 0}, {0, 0}); }

  // This rectangle in its own space (origin at the pivot), inside a parent rectangle.
  Rect rectIn(const Rect& parentRect) const;
  // Maps own space into the parent's space.
  Affine2 localMatrixIn(const Rect& parentRect) const;

  // Resolved through the ancestors. Canvas space: the root's space, origin bottom-left.
  Rect rect() const;
  Affine2 localToCanvas() const;
  // Bottom-left, top-left, top-right, bottom-right in canvas space.
  std::array<Vector2, 4> canvasCorners() const;
  bool containsCanvasPoint(Vector2 point) const;

  // The rectangle and map of the nearest ancestor with a RectTransform (or none: empty, identity).
  static void parentSpace(const Object& object, Rect& parentRect, Affine2& parentToCanvas);
};

}  // namespace zv
