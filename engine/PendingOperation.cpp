/*
 * Runs each stored callback once, in registration order, on completion.
 */
#include "engine/PendingOperation.h"

namespace zv {

void PendingOperation::whenDone(std::function<void()> callback) {
  if (done_) {
    callback();
    return;
  }
  callbacks_.push_back(std::move(callback));
}

void PendingOperation::complete() {
  if (done_) return;
  // Set first, so a callback registered by a callback runs at once.
  done_ = true;
  auto callbacks = std::move(callbacks_);
  callbacks_.clear();
  for (auto& callback : callbacks) callback();
}

}  // namespace zv
