#pragma once
#include <coroutine>
#include <memory>
#include <type_traits>

#include "engine/PendingOperation.h"
#include "engine/Waits.h"

namespace zv {

class RoutineState;
class RoutineHandle;

// A routine: a C++20 coroutine owned by a component. Write one as a member function returning
// Routine and start it with Component::startRoutine; it may co_await WaitForSeconds, NextFrame,
// EndOfFrame, WaitUntil, a PendingOperation (by reference or shared_ptr), or a RoutineHandle.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  // What the routine is waiting for; read by the scheduler.
  struct Awaiter {
    RoutineState* state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
  };

  struct promise_type {
    RoutineState* state = nullptr;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;

    Awaiter await_transform(WaitForSeconds wait);
    Awaiter await_transform(NextFrame wait);
    Awaiter await_transform(EndOfFrame wait);
    Awaiter await_transform(WaitUntil wait);
    Awaiter await_transform(PendingOperation& operation);
    Awaiter await_transform(const RoutineHandle& routine);
    template <class T>
      requires std::is_base_of_v<PendingOperation, T>
    Awaiter await_transform(const std::shared_ptr<T>& operation) {
      return awaitOperation(std::static_pointer_cast<PendingOperation>(operation));
    }

   private:
    Awaiter awaitOperation(std::shared_ptr<PendingOperation> operation);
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
