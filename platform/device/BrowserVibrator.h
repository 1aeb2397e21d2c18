#pragma once
#include "platform/device/Vibrator.h"

namespace zv {

// navigator.vibrate, where the browser has it (Android's do; others buzz nothing).
class BrowserVibrator : public Vibrator {
 public:
  void vibrate() override;
};

}  // namespace zv
