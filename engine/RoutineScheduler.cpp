#include "engine/RoutineScheduler.h"

#include <algorithm>
#include <string>

#include "engine/Component.h"
#include "engine/Guarded.h"
#include "engine/Log.h"
#include "engine/Object.h"

namespace zv {

RoutineScheduler::~RoutineScheduler() {
  stopEverything();
  for (auto& state : routines_) state->scheduler_ = nullptr;
}

RoutineHandle RoutineScheduler::start(const Component& owner, Routine routine) {
  if (!owner.object().activeInHierarchy()) {
    Log::error("Routine couldn't be started because the object '" + owner.object().name() + "' is inactive");
    return {};
  }
  auto handle = routine.release();
  if (!handle) return {};
  auto state = std::make_shared<RoutineState>();
  state->scheduler_ = this;
  state->handle_ = handle;
  state->owner_ = &owner;
  state->ownerToken_ = owner.aliveToken();
  handle.promise().scheduler = this;
  handle.promise().state = state.get();
  routines_.push_back(state);
  resume(*state);
  return RoutineHandle(state);
}

void RoutineScheduler::suspend(RoutineState& state, std::unique_ptr<Wait> wait) {
  state.wait_ = std::move(wait);
  state.waitPass_ = state.wait_->pass();
  std::weak_ptr<RoutineState> self = state.weak_from_this();
  state.wait_->begin(now_, [self] {
    if (auto alive = self.lock(); alive && alive->scheduler_) alive->scheduler_->markReady(alive);
  });
}

void RoutineScheduler::stop(const RoutineHandle& routine) {
  if (routine && !routine.state()->finished()) requestStop(*routine.state());
}

void RoutineScheduler::stopAll(const Component& owner) {
  auto snapshot = routines_;
  for (auto& state : snapshot) {
    if (state->owner_ == &owner && !state->finished()) requestStop(*state);
  }
}

void RoutineScheduler::stopEverything() {
  auto snapshot = routines_;
  for (auto& state : snapshot) {
    if (!state->finished()) requestStop(*state);
  }
  compact();
}

void RoutineScheduler::requestStop(RoutineState& state) {
  state.stopRequested_ = true;
  // A routine that is running right now (it stopped itself or its owner) ends at its next wait.
  if (!state.running_) finish(state);
}

void RoutineScheduler::beginFrame(long frame, double time) { now_ = FrameMoment{frame, time, false}; }

bool RoutineScheduler::ownerGone(const RoutineState& state) const {
  return state.ownerToken_.expired() || !state.owner_->object().activeInHierarchy();
}

// A wait condition belongs to its routine: one that throws ends that routine, not the frame.
bool RoutineScheduler::waitIsOver(RoutineState& state) {
  bool over = false;
  if (guarded([&] { return "The wait condition of a " + nameOf(state); }, [&] { over = state.wait_->isOver(now_); })) {
    return over;
  }
  finish(state);
  return false;
}

std::string RoutineScheduler::nameOf(const RoutineState& state) const {
  if (state.ownerToken_.expired()) return "routine";
  return "routine of " + state.owner_->object().path();
}

// Whether a routine waiting in this pass resumes now. Every pass drops a routine whose owner has
// gone, the frame pass any such routine, whatever it waits for.
bool RoutineScheduler::dueNow(RoutineState& state, Wait::Pass pass) {
  if (state.finished() || state.running_) return false;
  const bool waitsHere = state.wait_ && state.waitPass_ == pass;
  if (!waitsHere && pass != Wait::Pass::Frame) return false;
  if (ownerGone(state)) {
    finish(state);
    return false;
  }
  return waitsHere && waitIsOver(state);
}

// The routines there were when the pass began; those a resumed routine (or a wait condition)
// starts wait for the next pass. Nothing leaves routines_ before compact(), so an index keeps its
// routine; the checks below only matter if a step stops everything, which compacts.
void RoutineScheduler::lookAtAll(Wait::Pass pass) {
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count && i < routines_.size(); ++i) {
    RoutineState& state = *routines_[i];
    if (!dueNow(state, pass) || i >= routines_.size() || routines_[i].get() != &state) continue;
    auto keep = routines_[i];
    resume(*keep);
  }
}

void RoutineScheduler::resumeDue() {
  lookAtAll(Wait::Pass::Frame);
  // Operations that completed since the last pass, in the order they completed. Routines that
  // become ready while this batch runs wait for the next frame.
  auto batch = std::move(ready_);
  ready_.clear();
  for (auto& weak : batch) {
    if (auto state = weak.lock(); state && dueNow(*state, Wait::Pass::Completion)) resume(*state);
  }
  compact();
}

void RoutineScheduler::resumeEndOfFrame() {
  now_.atEndOfFrame = true;
  lookAtAll(Wait::Pass::EndOfFrame);
  now_.atEndOfFrame = false;
  compact();
}

void RoutineScheduler::markReady(const std::shared_ptr<RoutineState>& state) {
  if (!state->finished()) ready_.push_back(state);
}

void RoutineScheduler::resume(RoutineState& state) {
  state.wait_.reset();
  state.running_ = true;
  state.handle_.resume();
  state.running_ = false;
  if (state.handle_.done() || state.stopRequested_) finish(state);
}

void RoutineScheduler::finish(RoutineState& state) {
  if (state.finished_) return;
  state.finished_ = true;
  state.wait_.reset();
  if (state.handle_) {
    auto handle = state.handle_;
    state.handle_ = {};
    handle.destroy();  // runs the destructors of the routine's locals, nothing more
  }
  // Handles and late operation callbacks may outlive this scheduler.
  state.scheduler_ = nullptr;
  state.complete();
}

void RoutineScheduler::compact() {
  std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) { return s->finished(); });
}

std::size_t RoutineScheduler::runningCount() const {
  return static_cast<std::size_t>(std::count_if(
      routines_.begin(), routines_.end(), [](const std::shared_ptr<RoutineState>& s) { return !s->finished(); }));
}

}  // namespace zv
