#pragma once
#include <functional>
#include <memory>

#include "engine/Wait.h"

namespace zv {

class PendingOperation;

// Things a routine can co_await, besides any PendingOperation. Each one makes the Wait that
// decides when it is over; a new kind only needs a struct here with its makeWait.

// Resumes in the first frame whose time is at least `seconds` after the wait began (never in the
// frame that began it). A wait given in single precision ends in the frame its decimal value names.
struct WaitForSeconds {
  double seconds;
  std::unique_ptr<Wait> makeWait() const;
};

// Resumes in the first later frame whose time is at least `time`, the world's time: a routine that
// repeats at start + k * interval keeps its schedule, where one that waits an interval after each
// resumption slips by the part of a frame each one ends late.
struct WaitUntilTime {
  double time;
  std::unique_ptr<Wait> makeWait() const;
};

// Resumes in the next frame, after the Updates.
struct NextFrame {
  std::unique_ptr<Wait> makeWait() const;
};

// Resumes at the end of the current frame, after rendering (or of the next one when already there).
struct EndOfFrame {
  std::unique_ptr<Wait> makeWait() const;
};

// Resumes in the first later frame in which the condition holds.
struct WaitUntil {
  std::function<bool()> condition;
  std::unique_ptr<Wait> makeWait() const;
};

// Resumes in the frame after the operation completed, in completion order (none: at once).
std::unique_ptr<Wait> waitForOperation(std::shared_ptr<PendingOperation> operation);

}  // namespace zv
