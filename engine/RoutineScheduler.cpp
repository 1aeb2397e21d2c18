#include "engine/RoutineScheduler.h"

#include <algorithm>
#include <string>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Object.h"

namespace zv {

RoutineScheduler::~RoutineScheduler() {
  stopEverything();
  for (auto& state : routines_) state->scheduler = nullptr;
}

RoutineHandle RoutineScheduler::start(const Component& owner, Routine routine) {
  if (!owner.object().activeInHierarchy()) {
    Log::error("Routine couldn't be started because the object '" + owner.object().name() + "' is inactive");
    return {};
  }
  auto handle = routine.release();
  if (!handle) return {};
  auto state = std::make_shared<RoutineState>();
  state->scheduler = this;
  state->handle = handle;
  state->owner = &owner;
  state->ownerToken = owner.aliveToken();
  handle.promise().state = state.get();
  routines_.push_back(state);
  resume(*state);
  return RoutineHandle(state);
}

void RoutineScheduler::stop(const RoutineHandle& routine) {
  if (routine && !routine.state()->finished()) requestStop(*routine.state());
}

void RoutineScheduler::stopAll(const Component& owner) {
  auto snapshot = routines_;
  for (auto& state : snapshot) {
    if (state->owner == &owner && !state->finished()) requestStop(*state);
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
  state.stopRequested = true;
  // A routine that is running right now (it stopped itself or its owner) ends at its next wait.
  if (!state.running) finish(state);
}

void RoutineScheduler::beginFrame(long frame, double time) {
  frame_ = frame;
  time_ = time;
}

bool RoutineScheduler::ownerGone(const RoutineState& state) const {
  return state.ownerToken.expired() || !state.owner->object().activeInHierarchy();
}

bool RoutineScheduler::isDue(RoutineState& state) const {
  using Kind = RoutineState::WaitKind;
  switch (state.kind) {
    case Kind::Seconds: return frame_ > state.waitFrame && time_ + 1e-9 >= state.wakeTime;
    case Kind::NextFrame: return frame_ > state.waitFrame;
    case Kind::Until: return frame_ > state.waitFrame && state.condition && state.condition();
    default: return false;
  }
}

// A wait condition belongs to its routine: one that throws ends that routine, not the frame.
bool RoutineScheduler::checkDue(RoutineState& state) {
  try {
    return isDue(state);
  } catch (const std::exception& e) {
    Log::error(std::string("Routine ended by an error in its wait condition: ") + e.what());
  } catch (...) {
    Log::error("Routine ended by an unknown error in its wait condition");
  }
  finish(state);
  return false;
}

void RoutineScheduler::resumeDue() {
  auto snapshot = routines_;
  for (auto& state : snapshot) {
    if (state->finished() || state->running) continue;
    if (ownerGone(*state)) {
      finish(*state);
    } else if (checkDue(*state)) {
      resume(*state);
    }
  }
  // Operations that completed since the last pass, in the order they completed. Routines that
  // become ready while this batch runs wait for the next frame.
  auto batch = std::move(ready_);
  ready_.clear();
  for (auto& weak : batch) {
    auto state = weak.lock();
    if (!state || state->finished() || state->running) continue;
    if (state->kind != RoutineState::WaitKind::Operation || !state->operationReady) continue;
    if (ownerGone(*state)) {
      finish(*state);
    } else {
      resume(*state);
    }
  }
  compact();
}

void RoutineScheduler::resumeEndOfFrame() {
  inEndOfFrame_ = true;
  auto snapshot = routines_;
  for (auto& state : snapshot) {
    if (state->finished() || state->running) continue;
    if (state->kind != RoutineState::WaitKind::EndOfFrame || state->endFrame > frame_) continue;
    if (ownerGone(*state)) {
      finish(*state);
    } else {
      resume(*state);
    }
  }
  inEndOfFrame_ = false;
  compact();
}

void RoutineScheduler::markReady(const std::shared_ptr<RoutineState>& state) {
  if (state->finished()) return;
  state->operationReady = true;
  ready_.push_back(state);
}

void RoutineScheduler::resume(RoutineState& state) {
  state.kind = RoutineState::WaitKind::None;
  state.condition = nullptr;
  state.operation.reset();
  state.operationReady = false;
  state.running = true;
  state.handle.resume();
  state.running = false;
  if (state.handle.done() || state.stopRequested) finish(state);
}

void RoutineScheduler::finish(RoutineState& state) {
  if (state.finished_) return;
  state.finished_ = true;
  state.kind = RoutineState::WaitKind::None;
  state.condition = nullptr;
  state.operation.reset();
  if (state.handle) {
    auto handle = state.handle;
    state.handle = {};
    handle.destroy();  // runs the destructors of the routine's locals, nothing more
  }
  // Handles and late operation callbacks may outlive this scheduler.
  state.scheduler = nullptr;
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
