/*
 * Runs an object's enabled controllers before going into its children, whose rectangles may depend
 * on the result. An inactive object ends the walk for its subtree.
 */
#include "ui/LayoutController.h"

#include "engine/Component.h"
#include "engine/Object.h"

namespace zv {

void LayoutController::applyTree(Object& object) {
  if (!object.activeSelf()) return;
  for (auto* component : object.components()) {
    if (auto* controller = dynamic_cast<LayoutController*>(component); controller && component->enabled()) {
      controller->applyLayout();
    }
  }
  for (auto* child : object.children()) applyTree(*child);
}

}  // namespace zv
