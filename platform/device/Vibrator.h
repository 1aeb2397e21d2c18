#pragma once

namespace zv {

// The device's vibration motor. The app writes its own log line; this only buzzes.
class Vibrator {
 public:
  virtual ~Vibrator() = default;
  virtual void vibrate() = 0;
};

}  // namespace zv
