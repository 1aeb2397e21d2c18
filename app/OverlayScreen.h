#pragma once
#include <cstdint>

#include "app/FinderBaseClass.h"

namespace zv {

// A screen-wide overlay; the app has none yet and the ScreenManager does not manage them.
class OverlayScreen : public FinderBaseClass {
 public:
  enum class OverlayScreens : std::int32_t {};

  OverlayScreens screenType{};

  virtual void EnterScreen() = 0;
  virtual void LeaveScreen() = 0;
};

}  // namespace zv
