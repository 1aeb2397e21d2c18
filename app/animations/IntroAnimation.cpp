/*
 * Runs the splash as a chain of routines: one run shows the current picture, waits, then starts
 * the next run, and the position passes between them in currentFrameId.
 */
#include "app/animations/IntroAnimation.h"

#include "engine/Log.h"
#include "engine/Waits.h"
#include "tween/Tweens.h"
#include "ui/FadeGroup.h"
#include "ui/Image.h"

namespace zv {

void IntroAnimation::Start() {
  if (AnimationFrames.empty()) {
    Log::error("IntroAnimation on '" + object().name() + "' has no frames to show");
    return;
  }
  startRoutine(SplashAnimation());
}

Routine IntroAnimation::SplashAnimation() {
  if (CurrentImage) CurrentImage->sprite = AnimationFrames[static_cast<std::size_t>(currentFrameId)];
  co_await WaitForSeconds{0.25};
  // The signed size lets a single frame give 0 <= -1, which goes straight on to the fade.
  if (currentFrameId <= static_cast<std::int32_t>(AnimationFrames.size()) - 2) {
    ++currentFrameId;
    startRoutine(SplashAnimation());
    co_return;
  }
  co_await WaitForSeconds{0.5};
  if (FadeGroup) Tweens::fade(*FadeGroup, 0.0f, 0.5f);
}

}  // namespace zv
