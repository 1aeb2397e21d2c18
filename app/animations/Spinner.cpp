#include "app/animations/Spinner.h"

#include <cmath>

#include "engine/World.h"
#include "ui/RectTransform.h"

namespace zv {

void Spinner::Update() {
  auto* rect = getComponent<RectTransform>();
  if (!rect) return;
  // Kept within a turn so the angle never grows large enough to lose precision.
  float& angle = rect->localEulerAngles.z;
  angle = std::fmod(angle - 500.0f * static_cast<float>(world().deltaTime()), 360.0f);
}

}  // namespace zv
