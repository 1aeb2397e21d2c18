#pragma once
#include <functional>
#include <memory>

#include "engine/PendingOperation.h"
#include "engine/Routine.h"

namespace zv {

class Component;
class RoutineScheduler;

// Book-keeping of one started routine. It is itself a pending operation that completes when the
// routine ends, so other routines can wait for it.
class RoutineState : public PendingOperation, public std::enable_shared_from_this<RoutineState> {
 public:
  enum class WaitKind { None, Seconds, NextFrame, EndOfFrame, Until, Operation };

  bool finished() const { return finished_; }

  // Scheduler book-keeping; only the scheduler and the routine's promise touch it.
  RoutineScheduler* scheduler = nullptr;
  Routine::Handle handle;
  const Component* owner = nullptr;
  std::weak_ptr<const void> ownerToken;

  WaitKind kind = WaitKind::None;
  long waitFrame = 0;     // frame in which the wait began
  double wakeTime = 0.0;  // Seconds
  long endFrame = 0;      // EndOfFrame
  std::function<bool()> condition;             // Until
  std::shared_ptr<PendingOperation> operation;  // Operation; kept alive while awaited
  bool operationReady = false;

  bool running = false;
  bool stopRequested = false;

 private:
  friend class RoutineScheduler;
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
