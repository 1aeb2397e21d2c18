#pragma once
#include <functional>
#include <vector>

namespace zv {

// Something that finishes later (an HTTP request, a routine, a permission prompt). A routine can
// co_await it; whoever runs the operation calls complete() once, and the waiting routines resume
// in the order their operations completed.
class PendingOperation {
 public:
  PendingOperation() = default;
  PendingOperation(const PendingOperation&) = delete;
  PendingOperation& operator=(const PendingOperation&) = delete;
  virtual ~PendingOperation() = default;

  bool isDone() const { return done_; }

  // Runs callback when the operation completes; at once when it already has.
  void whenDone(std::function<void()> callback);

 protected:
  void complete();

 private:
  bool done_ = false;
  std::vector<std::function<void()>> callbacks_;
};

}  // namespace zv
