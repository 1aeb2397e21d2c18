// The app-wide back-button stack of Utils.
#include <stack>
#include <stdexcept>
#include <string>

#include "engine/Log.h"
#include "utils/Utils.h"

namespace zv {

namespace {

std::stack<Utils::Action> _nativeButtonsCallbacks;
bool BackButtonBlocked = false;

Utils::Action takeTop(std::stack<Utils::Action>& stack, const char* who) {
  if (stack.empty()) throw std::logic_error(std::string(who) + ": the back-button stack is empty");
  Utils::Action top = std::move(stack.top());
  stack.pop();
  return top;
}

}  // namespace

void Utils::setBackButtonBlocked(bool blocked) { BackButtonBlocked = blocked; }

bool Utils::isBackButtonBlocked() { return BackButtonBlocked; }

Utils::Action Utils::AddNativeBackButtonOp(Action action, bool substitution) {
  if (!action) throw std::invalid_argument("AddNativeBackButtonOp needs an action");
  Action removed;
  if (substitution) removed = takeTop(_nativeButtonsCallbacks, "AddNativeBackButtonOp");
  // Compared after the substitution, so replacing the top with the entry below it just pops.
  if (_nativeButtonsCallbacks.empty() || !_nativeButtonsCallbacks.top().callsSameMethodAs(action)) {
    _nativeButtonsCallbacks.push(std::move(action));
  }
  return removed;
}

Utils::Action Utils::RemoveLastNativeBackButtonOp() {
  Action top = takeTop(_nativeButtonsCallbacks, "RemoveLastNativeBackButtonOp");
  Log::info("Remove last op " + top.methodName());
  return top;
}

void Utils::RemoveAllNativeBackButtonOp() { _nativeButtonsCallbacks = {}; }

bool Utils::isBackButtonEmpty() { return _nativeButtonsCallbacks.empty(); }

void Utils::onNativeBackButton() {
  Log::info(">>> Native Back button " + std::to_string(_nativeButtonsCallbacks.size()) +
            " Blocked: " + (BackButtonBlocked ? "True" : "False"));
  if (BackButtonBlocked || _nativeButtonsCallbacks.empty()) return;
  // Taken off before it runs, so an action may push itself again.
  Action top = takeTop(_nativeButtonsCallbacks, "onNativeBackButton");
  top();
}

}  // namespace zv
