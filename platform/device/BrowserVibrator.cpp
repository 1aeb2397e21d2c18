#include "platform/device/BrowserVibrator.h"

#include <emscripten.h>

namespace zv {
namespace {

EM_JS(void, zv_vibrate, (int durationMs), {
  if (navigator.vibrate) navigator.vibrate(durationMs);
});

// As long as the desktop's rumble.
constexpr int kDurationMs = 400;

}  // namespace

void BrowserVibrator::vibrate() { zv_vibrate(kDurationMs); }

}  // namespace zv
