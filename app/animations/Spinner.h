#pragma once
#include "engine/Component.h"

namespace zv {

// Turns its object clockwise at 500 degrees a second. Needs a RectTransform on the object.
class Spinner : public Component {
 protected:
  void Update() override;
};

}  // namespace zv
