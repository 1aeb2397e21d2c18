/*
 * Decides whether a reported wait flag is stale and due for another clear.
 */
#include "console/WaitFlagKeeper.h"

#include "server/Protocol.h"

namespace zv {

bool WaitFlagKeeper::needsClear(std::string_view wait, double now) const {
  // Before the first clear nothing holds it back; a clear at 10.0 still blocks one at 10.5.
  const bool clearedLately = lastClear_ && now - *lastClear_ < kClearSpacing;
  return wait == protocol::kWaitYes && !running_ && !clearedLately;
}

}  // namespace zv
