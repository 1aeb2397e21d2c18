/*
 * Pins a canvas's root rectangle to the reference resolution, adding the RectTransform if there is
 * none.
 */
#include "ui/Canvas.h"

#include "engine/Object.h"
#include "ui/RectTransform.h"

namespace zv {

Canvas::Canvas(Vector2 resolution, int order) : referenceResolution(resolution), sortOrder(order) {}

RectTransform& Canvas::rectTransform() {
  auto* rt = object().getComponent<RectTransform>();
  return rt ? *rt : object().addComponent<RectTransform>();
}

void Canvas::refresh() {
  auto& rt = rectTransform();
  // Coinciding anchors add no size of their own, so sizeDelta alone sets it.
  rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
  rt.anchoredPosition = {0, 0};
  rt.sizeDelta = referenceResolution;
  rt.localScale = {1, 1, 1};
  rt.localEulerAngles = {0, 0, 0};
}

}  // namespace zv
