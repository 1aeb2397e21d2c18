/*
 * Passes a component's requests on to its object and its world, which owns the routines. These
 * calls use object_ unchecked, so they need a component already attached to an object.
 */
#include "engine/Component.h"

#include "engine/World.h"

namespace zv {

World& Component::world() const { return object_->world(); }

const std::string& Component::name() const { return object_->name(); }

void Component::setEnabled(bool enabled) {
  // Setting the same value again stops here, so the world is not asked to look at the component
  // for nothing.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  refreshActiveState();
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && object_->activeInHierarchy();
}

void Component::refreshActiveState() {
  world().wake(*this);
}

RoutineHandle Component::startRoutine(Routine routine) {
  return world().routines().start(*this, std::move(routine));
}

void Component::stopRoutine(const RoutineHandle& routine) { world().routines().stop(routine); }

void Component::stopAllRoutines() { world().routines().stopAll(*this); }

}  // namespace zv
