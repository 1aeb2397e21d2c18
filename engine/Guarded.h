#pragma once
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace zv {

// Logs, once and as an error, that `what` failed with this exception, standard or not.
void logFailure(std::string_view what, std::exception_ptr error) noexcept;

// The one way to call outside code back (component hooks, frame hooks, routine steps, wait
// conditions, tween and UI callbacks): whatever the call throws is logged by logFailure and goes
// no further, so the frame goes on. `what` names the call; it may be a callable returning the name,
// so that a name that costs something to build is built only when the call fails. Returns false
// when the call threw.
template <class What, class Call>
bool guarded(const What& what, Call&& call) {
  try {
    std::forward<Call>(call)();
    return true;
  } catch (...) {
    if constexpr (std::is_invocable_v<const What&>) {
      logFailure(what(), std::current_exception());
    } else {
      logFailure(what, std::current_exception());
    }
    return false;
  }
}

}  // namespace zv
