/*
 * Draws one random pause per drop; drops while it runs neither extend nor redraw it.
 */
#include "platform/http/ReconnectPause.h"

namespace zv {

void ReconnectPause::dropped(Clock::time_point now) {
  if (holding(now)) return;
  std::uniform_int_distribution<long> millis(kShortest.count(), kLongest.count());
  until_ = now + std::chrono::milliseconds(millis(random_));
}

}  // namespace zv
