#pragma once
#include <string>

#include "engine/Lifetime.h"
#include "engine/Routine.h"
#include "engine/RoutineState.h"

namespace zv {

class Object;
class World;

// Behaviour attached to an object. The world calls the hooks:
//   Awake      once, when the component is created (or when its object first becomes active)
//   OnEnable   each time it becomes active and enabled
//   Start      once, at the start of its first frame, after every component of the scene exists
//   Update     each frame while active and enabled
//   OnDisable  each time it stops being active and enabled (also before it is destroyed)
//   OnDestroy  once, when it is destroyed at the end of a frame
class Component : public Lifetime {
 public:
  Component() = default;
  ~Component() override = default;

  Object& object() const { return *object_; }
  World& world() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Enabled, and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Runs the routine's first step at once; the routine ends with this component or when its
  // object is deactivated.
  RoutineHandle startRoutine(Routine routine);
  void stopRoutine(const RoutineHandle& routine);
  void stopAllRoutines();

  template <class T>
  T* getComponent() const;

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class Object;
  friend class World;

  // Calls the enable/disable hooks when the effective state changes.
  void refreshActiveState();

  Object* object_ = nullptr;
  bool enabled_ = true;
  bool awake_ = false;
  bool started_ = false;
  bool live_ = false;  // last state told through OnEnable/OnDisable
  bool destroyPending_ = false;
};

}  // namespace zv

#include "engine/Object.h"

template <class T>
T* zv::Component::getComponent() const {
  return object_->getComponent<T>();
}
