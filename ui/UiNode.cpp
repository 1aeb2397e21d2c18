/*
 * Works out what a UI object passes down to its subtree: rectangle, transform and alpha, each
 * derived from the parent's node. A walk starts from a canvas found by canvases, with the map from
 * canvasToTarget, and calls resolve once per object on the way down.
 */
#include "ui/UiNode.h"

#include <algorithm>

#include "engine/World.h"
#include "ui/Canvas.h"
#include "ui/FadeGroup.h"
#include "ui/RectTransform.h"

namespace zv {

std::optional<UiNode> UiNode::resolve(const Object& object, const UiNode& parent, bool forInput) {
  if (!object.activeSelf()) return std::nullopt;
  UiNode node = parent;
  if (auto* group = object.getComponent<FadeGroup>(); group && group->enabled()) {
    if (forInput && !group->blocksRaycasts) return std::nullopt;
    node.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
  }
  if (node.alpha <= 0.0f) return std::nullopt;
  if (auto* rt = object.getComponent<RectTransform>()) {
    node.rect = rt->rectIn(parent.rect);
    // The local map comes first and the parent's second, so the order of the factors matters.
    node.toTarget = parent.toTarget * rt->localMatrixIn(parent.rect);
  }
  return node;
}

std::vector<Canvas*> UiNode::canvases(const World& world) {
  std::vector<Canvas*> top;
  for (auto* canvas : world.findObjectsOfType<Canvas>()) {
    const Object* parent = canvas->object().parent();
    // Canvases nested below another are skipped here, as the walk of the outer tree reaches them.
    if (!parent || !parent->getComponentInParent<Canvas>()) top.push_back(canvas);
  }
  std::stable_sort(top.begin(), top.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  return top;
}

Affine2 UiNode::canvasToTarget(const Canvas& canvas, float targetWidth, float targetHeight) {
  const Vector2 res = canvas.referenceResolution;
  if (targetWidth <= 0 || targetHeight <= 0 || res.x <= 0 || res.y <= 0) return Affine2{1, 0, 0, -1, 0, res.y};
  // For a 1920x1080 reference on a 960x540 target, canvas y 0 maps to 540 and y 1080 to 0.
  return Affine2{targetWidth / res.x, 0, 0, -targetHeight / res.y, 0, targetHeight};
}

}  // namespace zv
