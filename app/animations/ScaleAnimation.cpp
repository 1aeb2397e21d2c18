/*
 * Derives the scale afresh from the clock on an update instead of adding to it, so no error
 * accumulates.
 */
#include "app/animations/ScaleAnimation.h"

#include <cmath>

#include "engine/World.h"
#include "ui/RectTransform.h"

namespace zv {

void ScaleAnimation::Update() {
  auto* rect = getComponent<RectTransform>();
  if (!rect) return;
  const float t = static_cast<float>(world().time());
  const float s = 1.0f + scale * std::sin(t * speed);
  rect->localScale = {s, s, s};
}

}  // namespace zv
