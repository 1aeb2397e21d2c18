#include "engine/Routine.h"

#include <exception>
#include <string>

#include "engine/Log.h"
#include "engine/RoutineScheduler.h"
#include "engine/RoutineState.h"

namespace zv {

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  // A routine that was never started is simply dropped.
  if (handle_) handle_.destroy();
}

void Routine::promise_type::unhandled_exception() noexcept {
  // An error that escapes a routine ends that routine only; the show goes on.
  try {
    throw;
  } catch (const std::exception& e) {
    Log::error(std::string("Routine ended by an error: ") + e.what());
  } catch (...) {
    Log::error("Routine ended by an unknown error");
  }
}

namespace {

RoutineState& waiting(RoutineState* state, RoutineState::WaitKind kind) {
  state->kind = kind;
  return *state;
}

}  // namespace

Routine::Awaiter Routine::promise_type::await_transform(WaitForSeconds wait) {
  auto& s = waiting(state, RoutineState::WaitKind::Seconds);
  s.waitFrame = s.scheduler->frame_;
  s.wakeTime = s.scheduler->time_ + wait.seconds;
  return Awaiter{state};
}

Routine::Awaiter Routine::promise_type::await_transform(NextFrame) {
  auto& s = waiting(state, RoutineState::WaitKind::NextFrame);
  s.waitFrame = s.scheduler->frame_;
  return Awaiter{state};
}

Routine::Awaiter Routine::promise_type::await_transform(EndOfFrame) {
  auto& s = waiting(state, RoutineState::WaitKind::EndOfFrame);
  s.endFrame = s.scheduler->inEndOfFrame_ ? s.scheduler->frame_ + 1 : s.scheduler->frame_;
  return Awaiter{state};
}

Routine::Awaiter Routine::promise_type::await_transform(WaitUntil wait) {
  auto& s = waiting(state, RoutineState::WaitKind::Until);
  s.waitFrame = s.scheduler->frame_;
  s.condition = std::move(wait.condition);
  return Awaiter{state};
}

Routine::Awaiter Routine::promise_type::await_transform(PendingOperation& operation) {
  // Not owned: the caller keeps it alive. Wrap it without taking ownership.
  return awaitOperation(std::shared_ptr<PendingOperation>(std::shared_ptr<PendingOperation>(), &operation));
}

Routine::Awaiter Routine::promise_type::await_transform(const RoutineHandle& routine) {
  if (!routine) return awaitOperation(nullptr);
  return awaitOperation(routine.state());
}

Routine::Awaiter Routine::promise_type::awaitOperation(std::shared_ptr<PendingOperation> operation) {
  auto& s = waiting(state, RoutineState::WaitKind::Operation);
  s.operation = operation;
  s.operationReady = false;
  std::weak_ptr<RoutineState> self = s.weak_from_this();
  auto wake = [self] {
    if (auto alive = self.lock(); alive && alive->scheduler) alive->scheduler->markReady(alive);
  };
  if (!operation) {
    wake();
  } else {
    operation->whenDone(wake);
  }
  return Awaiter{state};
}

}  // namespace zv
