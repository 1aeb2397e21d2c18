#pragma once
#include "platform/device/Vibrator.h"

namespace zv {

// Counts vibrations, for tests.
class RecordingVibrator : public Vibrator {
 public:
  void vibrate() override { ++count_; }
  int count() const { return count_; }

 private:
  int count_ = 0;
};

}  // namespace zv
