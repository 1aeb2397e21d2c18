#pragma once
#include <concepts>
#include <memory>
#include <type_traits>

#include "engine/Coroutine.h"
#include "engine/PendingOperation.h"
#include "engine/Waits.h"

namespace zv {

class RoutineScheduler;
class RoutineState;
class RoutineHandle;

// Anything that makes its own Wait (see Waits.h).
template <class A>
concept RoutineAwaitable = requires(const A& awaitable) {
  { awaitable.makeWait() } -> std::convertible_to<std::unique_ptr<Wait>>;
};

// A routine: a C++20 coroutine owned by a component. Write one as a member function returning
// Routine and start it with Component::startRoutine; it may co_await WaitForSeconds, NextFrame,
// EndOfFrame, WaitUntil, a PendingOperation (by reference or shared_ptr), or a RoutineHandle.
class Routine {
 public:
  struct promise_type;
  using Handle = coro::coroutine_handle<promise_type>;

  // Suspends always; the scheduler resumes the routine once its wait is over.
  struct Awaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
  };

  struct promise_type {
    // Set by the scheduler when it starts the routine.
    RoutineScheduler* scheduler = nullptr;
    RoutineState* state = nullptr;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;

    template <RoutineAwaitable A>
    Awaiter await_transform(const A& awaitable) {
      return suspend(awaitable.makeWait());
    }
    Awaiter await_transform(PendingOperation& operation);
    Awaiter await_transform(const RoutineHandle& routine);
    template <class T>
      requires std::is_base_of_v<PendingOperation, T>
    Awaiter await_transform(const std::shared_ptr<T>& operation) {
      return suspend(waitForOperation(std::static_pointer_cast<PendingOperation>(operation)));
    }

   private:
    Awaiter suspend(std::unique_ptr<Wait> wait);
  };

  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Hands the coroutine frame over to the scheduler.
  Handle release() {
    auto handle = handle_;
    handle_ = {};
    return handle;
  }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle handle_;
};

}  // namespace zv
