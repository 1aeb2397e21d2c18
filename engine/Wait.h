#pragma once
#include <functional>

namespace zv {

// Where the frame loop stands when a routine begins a wait or is looked at again.
struct FrameMoment {
  long frame = 0;
  double time = 0.0;
  bool atEndOfFrame = false;  // inside the end-of-frame pass
};

// What one suspended routine waits for. Each kind decides for itself when it is over; the
// scheduler only asks, in the pass of the frame the kind belongs to.
class Wait {
 public:
  enum class Pass {
    Frame,       // looked at every frame, after the Updates
    Completion,  // looked at once woken, in the order the wakes came
    EndOfFrame,  // looked at after rendering
  };

  Wait() = default;
  Wait(const Wait&) = delete;
  Wait& operator=(const Wait&) = delete;
  virtual ~Wait() = default;

  virtual Pass pass() const { return Pass::Frame; }
  // Called once, when the routine starts waiting. A Completion wait keeps `wake` and calls it when
  // it may be over; it may call it at once.
  virtual void begin(const FrameMoment& now, const std::function<void()>& wake) = 0;
  virtual bool isOver(const FrameMoment& now) const = 0;
};

}  // namespace zv
