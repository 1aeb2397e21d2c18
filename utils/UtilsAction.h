#pragma once
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/Lifetime.h"
#include "engine/Log.h"
#include "engine/Ref.h"

namespace zv {

// Which method an action calls. Actions that call the same method have equal ids, whatever
// object each is bound to.
struct MethodId {
  std::string name;
  const void* key = nullptr;  // one address per member function; null for methods named by hand

  friend bool operator==(const MethodId&, const MethodId&) = default;
};

namespace detail {

template <auto Method>
inline constexpr char methodKey = 0;

// The compiler spells the template argument out in the function's own name:
// "... [with auto Method = &zv::Menu::Close; ...]" (g++) or "... [Method = &zv::Menu::Close]" (clang).
template <auto Method>
std::string methodNameOf() {
  std::string_view pretty = __PRETTY_FUNCTION__;
  auto start = pretty.find("Method = ");
  if (start == std::string_view::npos) return std::string(pretty);
  pretty.remove_prefix(start + 9);
  pretty = pretty.substr(0, pretty.find_first_of(";]"));
  if (!pretty.empty() && pretty.front() == '&') pretty.remove_prefix(1);
  // The method's own name, as a log line shows it: drop the class and namespaces.
  std::size_t depth = 0, cut = 0;
  for (std::size_t i = 0; i + 1 < pretty.size(); ++i) {
    if (pretty[i] == '<' || pretty[i] == '(') ++depth;
    else if ((pretty[i] == '>' || pretty[i] == ')') && depth > 0) --depth;
    else if (depth == 0 && pretty[i] == ':' && pretty[i + 1] == ':') cut = i + 2;
  }
  return std::string(pretty.substr(cut));
}

}  // namespace detail

// A call that takes nothing and returns nothing, and knows which method it calls.
//   auto close = UtilsAction::bind<&Menu::Close>(menu);   // a member function of an object
//   auto quit  = UtilsAction::of<&quitApp>();              // a free or static function
//   auto step  = UtilsAction("nextStep", [&] { ... });     // a lambda under a method name
// A member function bound to a component or scene object is skipped (with a warning) once that
// object has been destroyed.
class UtilsAction {
 public:
  UtilsAction() = default;
  UtilsAction(std::string methodName, std::function<void()> body)
      : method_{std::move(methodName), nullptr}, body_(std::move(body)) {}

  template <auto Method, class T>
  static UtilsAction bind(T& target);
  template <auto Method, class T>
  static UtilsAction bind(std::shared_ptr<T> target);
  template <auto Function>
  static UtilsAction of();

  // Throws std::bad_function_call on an empty action.
  void operator()() const { body_(); }
  explicit operator bool() const { return static_cast<bool>(body_); }

  const MethodId& method() const { return method_; }
  const std::string& methodName() const { return method_.name; }
  bool callsSameMethodAs(const UtilsAction& other) const { return method_ == other.method_; }

 private:
  template <auto Method>
  static MethodId idOf() {
    return MethodId{detail::methodNameOf<Method>(), &detail::methodKey<Method>};
  }

  MethodId method_;
  std::function<void()> body_;
};

template <auto Method, class T>
UtilsAction UtilsAction::bind(T& target) {
  static_assert(std::is_member_function_pointer_v<decltype(Method)>, "bind takes a member function");
  UtilsAction action;
  action.method_ = idOf<Method>();
  if constexpr (std::is_base_of_v<Lifetime, T>) {
    action.body_ = [ref = Ref<T>(target), name = action.method_.name] {
      if (T* live = ref.get()) {
        std::invoke(Method, *live);
      } else {
        Log::warning("Action " + name + " skipped: its object was destroyed");
      }
    };
  } else {
    action.body_ = [pointer = &target] { std::invoke(Method, *pointer); };
  }
  return action;
}

template <auto Method, class T>
UtilsAction UtilsAction::bind(std::shared_ptr<T> target) {
  static_assert(std::is_member_function_pointer_v<decltype(Method)>, "bind takes a member function");
  if (!target) throw std::invalid_argument("UtilsAction::bind needs an object");
  UtilsAction action;
  action.method_ = idOf<Method>();
  action.body_ = [owned = std::move(target)] { std::invoke(Method, *owned); };
  return action;
}

template <auto Function>
UtilsAction UtilsAction::of() {
  UtilsAction action;
  action.method_ = idOf<Function>();
  action.body_ = [] { std::invoke(Function); };
  return action;
}

}  // namespace zv
