/*
 * Opens the first SDL haptic device that can rumble and plays a fixed rumble on it for each
 * vibrate(). Without such a device haptic_ stays null and vibrate() does nothing.
 */
#include "platform/device/SdlHapticVibrator.h"

#include <SDL.h>

#include <string>

#include "engine/Log.h"

namespace zv {

SdlHapticVibrator::SdlHapticVibrator(unsigned durationMs, float strength)
    : durationMs_(durationMs), strength_(strength) {
  // The subsystem is started, and later shut down, here only if nobody else had started it.
  if (!SDL_WasInit(SDL_INIT_HAPTIC)) {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
      Log::info(std::string("no haptic support: ") + SDL_GetError());
      return;
    }
    ownsSubsystem_ = true;
  }
  for (int index = 0; index < SDL_NumHaptics() && !haptic_; ++index) {
    SDL_Haptic* haptic = SDL_HapticOpen(index);
    if (!haptic) continue;
    // A device that opens but cannot rumble is closed and the next index tried.
    if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0) {
      haptic_ = haptic;
      Log::info(std::string("vibration on haptic device \"") + SDL_HapticName(index) + "\"");
    } else {
      SDL_HapticClose(haptic);
    }
  }
}

SdlHapticVibrator::~SdlHapticVibrator() {
  // The device must be closed before its subsystem quits.
  if (haptic_) SDL_HapticClose(haptic_);
  if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlHapticVibrator::vibrate() {
  if (!haptic_) return;
  if (SDL_HapticRumblePlay(haptic_, strength_, durationMs_) != 0)
    Log::warning(std::string("vibration failed: ") + SDL_GetError());
}

}  // namespace zv
