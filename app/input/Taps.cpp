#include "app/input/Taps.h"

#include <algorithm>

#include "engine/World.h"
#include "ui/Canvas.h"
#include "ui/EventSystem.h"
#include "ui/LayoutController.h"
#include "ui/ScrollView.h"
#include "ui/UiNode.h"

namespace zv {
namespace {

// Where a node lies on the screen, as an axis-aligned box in target pixels (y down).
struct Box {
  float left, top, right, bottom;
  bool empty() const { return right <= left || bottom <= top; }
  Box cut(const Box& other) const {
    return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom)};
  }
};

Box onScreen(const UiNode& node) {
  const Rect& r = node.rect;
  Box box{1e30f, 1e30f, -1e30f, -1e30f};
  for (Vector2 corner : {r.min(), Vector2{r.xMax(), r.y}, Vector2{r.x, r.yMax()}, Vector2{r.xMax(), r.yMax()}}) {
    const Vector2 p = node.toTarget.apply(corner);
    box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x), std::max(box.bottom, p.y)};
  }
  return box;
}

// Only the part of an object inside the screen and inside every clipping scroll view above it
// can be pressed, as with a finger: one scrolled out of view is not found.
void search(const Object& object, const UiNode& parent, const Box& visible, std::string_view name,
            std::optional<Vector2>& found) {
  if (object.destroyPending()) return;
  auto node = UiNode::resolve(object, parent, true);
  if (!node) return;
  if (object.name() == name) {
    const Box part = onScreen(*node).cut(visible);
    if (!part.empty()) found = Vector2{(part.left + part.right) / 2, (part.top + part.bottom) / 2};
  }
  Box inner = visible;
  if (auto* scroll = object.getComponent<ScrollView>(); scroll && scroll->enabled() && scroll->clipContent) {
    inner = visible.cut(onScreen(*node));
  }
  if (inner.empty()) return;
  for (Object* child : object.children()) search(*child, *node, inner, name, found);
}

}  // namespace

std::optional<Vector2> visibleCentre(const World& world, std::string_view name) {
  std::optional<Vector2> found;
  const Box screen{0.0f, 0.0f, kLogicalWidth, kLogicalHeight};
  for (Canvas* canvas : UiNode::canvases(world)) {  // bottom first: a later find lies above
    Object& root = canvas->object();
    LayoutController::applyTree(root);
    const UiNode top{{}, UiNode::canvasToTarget(*canvas, kLogicalWidth, kLogicalHeight), 1.0f};
    search(root, top, screen, name, found);
  }
  return found;
}

void tapAt(EventSystem& events, float x, float y) { events.click(x, y); }

bool tapObject(World& world, EventSystem& events, std::string_view name) {
  auto centre = visibleCentre(world, name);
  if (!centre) return false;
  tapAt(events, centre->x, centre->y);
  return true;
}

}  // namespace zv
