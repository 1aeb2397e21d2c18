#pragma once
#include <memory>

#include "engine/PendingOperation.h"
#include "engine/Routine.h"
#include "engine/Wait.h"

namespace zv {

class Component;
class RoutineScheduler;

// One started routine. It is itself a pending operation that completes when the routine ends, so
// other routines can wait for it. Only its scheduler reads and changes its book-keeping.
class RoutineState : public PendingOperation, public std::enable_shared_from_this<RoutineState> {
 public:
  bool finished() const { return finished_; }
  // False once the routine has ended: it no longer refers to its scheduler.
  bool attached() const { return scheduler_ != nullptr; }

 private:
  friend class RoutineScheduler;

  RoutineScheduler* scheduler_ = nullptr;
  Routine::Handle handle_;
  const Component* owner_ = nullptr;
  std::weak_ptr<const void> ownerToken_;
  std::unique_ptr<Wait> wait_;
  Wait::Pass waitPass_ = Wait::Pass::Frame;  // wait_'s pass, kept at hand for the frame's passes
  bool running_ = false;
  bool stopRequested_ = false;
  bool finished_ = false;
};

// What startRoutine returns: lets the caller stop the routine or wait for it to end.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> state) : state_(std::move(state)) {}

  explicit operator bool() const { return state_ != nullptr; }
  // True once the routine has ended, run to completion or stopped (or never started).
  bool isDone() const { return !state_ || state_->finished(); }
  const std::shared_ptr<RoutineState>& state() const { return state_; }

 private:
  std::shared_ptr<RoutineState> state_;
};

}  // namespace zv
