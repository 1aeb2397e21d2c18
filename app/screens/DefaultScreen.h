#pragma once
#include "engine/Component.h"

namespace zv {

// Carries the menu button's action on a screen template.
class DefaultScreen : public Component {
 public:
  void OpenMenu();
};

}  // namespace zv
