#include "engine/Routine.h"

#include <exception>
#include <string>

#include "engine/Guarded.h"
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
  std::string name;
  try {
    name = "A " + (scheduler && state ? scheduler->nameOf(*state) : std::string("routine"));
  } catch (...) {
  }
  logFailure(name, std::current_exception());
}

Routine::Awaiter Routine::promise_type::await_transform(PendingOperation& operation) {
  // Not owned: the caller keeps it alive. Wrap it without taking ownership.
  return suspend(waitForOperation(std::shared_ptr<PendingOperation>(std::shared_ptr<PendingOperation>(), &operation)));
}

Routine::Awaiter Routine::promise_type::await_transform(const RoutineHandle& routine) {
  return suspend(waitForOperation(routine ? routine.state() : nullptr));
}

Routine::Awaiter Routine::promise_type::suspend(std::unique_ptr<Wait> wait) {
  scheduler->suspend(*state, std::move(wait));
  return Awaiter{};
}

}  // namespace zv
