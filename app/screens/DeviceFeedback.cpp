/*
 * Logs before looking for the Vibrator, so the line appears without that service too.
 */
#include "app/screens/DeviceFeedback.h"

#include "engine/Log.h"
#include "engine/World.h"
#include "platform/device/Vibrator.h"

namespace zv {

void vibrateDevice(World& world) {
  Log::info("vibrate");
  if (auto* vibrator = world.service<Vibrator>()) vibrator->vibrate();
}

}  // namespace zv
