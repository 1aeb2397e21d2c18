#pragma once
#include "engine/Component.h"

namespace zv {

// Pulses its object's scale between 0.975 and 1.025 along a sine of the app's clock (period about
// 0.838 s), to draw the eye to a call to action. Needs a RectTransform on the object.
class ScaleAnimation : public Component {
 protected:
  void Update() override;

 private:
  const float speed = 7.5f;
  const float scale = 0.025f;
};

}  // namespace zv
