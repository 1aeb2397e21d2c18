/*
 * Both queries walk from the object itself up to the root, skipping disabled groups; nothing is
 * cached.
 */
#include "ui/FadeGroup.h"

#include <algorithm>

#include "engine/Object.h"

namespace zv {

float FadeGroup::effectiveAlpha(const Object& object) {
  float alpha = 1.0f;
  for (const Object* at = &object; at; at = at->parent()) {
    if (auto* group = at->getComponent<FadeGroup>(); group && group->enabled()) {
      // Clamped group by group: 1.5 above 0.5 gives 0.5, not 0.75.
      alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    }
  }
  return alpha;
}

bool FadeGroup::effectiveInteractable(const Object& object) {
  for (const Object* at = &object; at; at = at->parent()) {
    if (auto* group = at->getComponent<FadeGroup>(); group && group->enabled() && !group->interactable) return false;
  }
  return true;
}

}  // namespace zv
