#pragma once
#include "platform/device/Vibrator.h"

struct _SDL_Haptic;

namespace zv {

// Rumbles the first haptic device SDL finds; does nothing where there is none (most PCs).
class SdlHapticVibrator : public Vibrator {
 public:
  // durationMs of rumble at strength (0..1) for each vibrate().
  explicit SdlHapticVibrator(unsigned durationMs = 400, float strength = 0.75f);
  ~SdlHapticVibrator() override;
  SdlHapticVibrator(const SdlHapticVibrator&) = delete;
  SdlHapticVibrator& operator=(const SdlHapticVibrator&) = delete;

  void vibrate() override;
  bool hasDevice() const { return haptic_ != nullptr; }

 private:
  _SDL_Haptic* haptic_ = nullptr;
  bool ownsSubsystem_ = false;
  unsigned durationMs_;
  float strength_;
};

}  // namespace zv
