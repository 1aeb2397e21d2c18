#pragma once
#include <deque>
#include <memory>
#include <vector>

#include "engine/Routine.h"
#include "engine/RoutineState.h"

namespace zv {

class Component;

// Runs every routine of a world: starts them, resumes them when their wait is over, and drops them
// with their owner.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;
  ~RoutineScheduler();

  // Runs the routine's first step inside this call, up to its first wait.
  RoutineHandle start(const Component& owner, Routine routine);
  void stop(const RoutineHandle& routine);
  void stopAll(const Component& owner);
  void stopEverything();

  // Called by the world each frame.
  void beginFrame(long frame, double time);
  void resumeDue();
  void resumeEndOfFrame();

  std::size_t runningCount() const;

 private:
  friend struct Routine::promise_type;

  void resume(RoutineState& state);
  void finish(RoutineState& state);
  void requestStop(RoutineState& state);
  bool isDue(RoutineState& state) const;
  bool checkDue(RoutineState& state);
  bool ownerGone(const RoutineState& state) const;
  void markReady(const std::shared_ptr<RoutineState>& state);
  void compact();

  std::vector<std::shared_ptr<RoutineState>> routines_;
  std::deque<std::weak_ptr<RoutineState>> ready_;
  long frame_ = 0;
  double time_ = 0.0;
  bool inEndOfFrame_ = false;
};

}  // namespace zv
