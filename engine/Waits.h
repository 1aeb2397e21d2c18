#pragma once
#include <functional>

namespace zv {

// Things a routine can co_await, besides any PendingOperation.

// Resumes in the first frame whose time is at least `seconds` after the wait began (never in the
// frame that began it).
struct WaitForSeconds {
  double seconds;
};

// Resumes in the next frame, after the Updates.
struct NextFrame {};

// Resumes at the end of the current frame, after rendering (or of the next one when already there).
struct EndOfFrame {};

// Resumes in the first later frame in which the condition holds.
struct WaitUntil {
  std::function<bool()> condition;
};

}  // namespace zv
