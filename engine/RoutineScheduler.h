#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/Routine.h"
#include "engine/RoutineState.h"
#include "engine/Wait.h"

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

  // Where the frame stands, as waits see it.
  FrameMoment now() const { return now_; }
  // A running routine begins this wait (called from its co_await).
  void suspend(RoutineState& state, std::unique_ptr<Wait> wait);

  std::size_t runningCount() const;
  // "routine of Path/Of/Owner", for logs.
  std::string nameOf(const RoutineState& state) const;

 private:
  void resume(RoutineState& state);
  void finish(RoutineState& state);
  void requestStop(RoutineState& state);
  bool waitIsOver(RoutineState& state);
  bool ownerGone(const RoutineState& state) const;
  bool dueNow(RoutineState& state, Wait::Pass pass);
  void lookAtAll(Wait::Pass pass);
  void markReady(const std::shared_ptr<RoutineState>& state);
  void compact();

  std::vector<std::shared_ptr<RoutineState>> routines_;
  std::deque<std::weak_ptr<RoutineState>> ready_;
  FrameMoment now_;
};

}  // namespace zv
