#include "app/input/Taps.h"

#include "engine/World.h"
#include "ui/Canvas.h"
#include "ui/EventSystem.h"
#include "ui/LayoutController.h"
#include "ui/UiNode.h"

namespace zv {
namespace {

void search(const Object& object, const UiNode& parent, std::string_view name, std::optional<Vector2>& found) {
  if (object.destroyPending()) return;
  auto node = UiNode::resolve(object, parent, true);
  if (!node) return;
  if (object.name() == name) found = node->toTarget.apply(node->rect.center());
  for (Object* child : object.children()) search(*child, *node, name, found);
}

}  // namespace

std::optional<Vector2> visibleCentre(const World& world, std::string_view name) {
  std::optional<Vector2> found;
  for (Canvas* canvas : UiNode::canvases(world)) {  // bottom first: a later find lies above
    Object& root = canvas->object();
    LayoutController::applyTree(root);
    const UiNode top{{}, UiNode::canvasToTarget(*canvas, kLogicalWidth, kLogicalHeight), 1.0f};
    search(root, top, name, found);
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
