/*
 * Checks that vibrations are counted through the Vibrator interface, and that the SDL vibrator
 * copes without a device and gives back the haptic subsystem it started.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/device/RecordingVibrator.h"
#include "platform/device/SdlHapticVibrator.h"

namespace zv {
namespace {

TEST(Vibrator, RecordingVibratorCountsThroughTheInterface) {
  RecordingVibrator recorder;
  Vibrator& vibrator = recorder;
  vibrator.vibrate();
  vibrator.vibrate();
  EXPECT_EQ(recorder.count(), 2);
}

TEST(Vibrator, SdlHapticVibratorWithoutADeviceDoesNothingAndLeavesSdlAsItFoundIt) {
  {
    SdlHapticVibrator vibrator;
    // The test is about having no device, so it cannot run where there is one.
    if (vibrator.hasDevice()) GTEST_SKIP() << "this machine has a haptic device";
    vibrator.vibrate();
    vibrator.vibrate();
  }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_HAPTIC), 0u) << "the haptic subsystem it started is shut again";
  // A program that started SDL's haptics itself keeps them.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_HAPTIC), 0) << SDL_GetError();
  { SdlHapticVibrator vibrator; }
  // SDL counts the starts of a subsystem, so the vibrator may take back no more than its own.
  EXPECT_NE(SDL_WasInit(SDL_INIT_HAPTIC), 0u);
  SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

}  // namespace
}  // namespace zv
