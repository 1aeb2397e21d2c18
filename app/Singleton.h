#pragma once
#include <mutex>
#include <string>

#include "app/TypeName.h"
#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/World.h"

namespace zv {

// A component of which a scene holds one: Instance finds it, or makes it on an object of its own
// named "(singleton) T". Once the instance has been destroyed (the app is shutting down), Instance
// warns and returns null instead of making a new one. The state is one set per T in each world:
// a world is one run of the app, and a process that runs many phones side by side runs many
// worlds, each with its own instance.
template <class T>
class Singleton : public Component {
 public:
  static T* Instance(World& world);
  static bool IsInstanced(World& world) {
    const State* state = world.service<State>();
    return state && static_cast<bool>(state->_instance);
  }

 protected:
  void OnDestroy() override;

 private:
  struct State {
    Ref<T> _instance;
    bool applicationIsQuitting = false;
    // Recursive: making the instance wakes it, and its hooks may ask for Instance again.
    std::recursive_mutex _lock;
  };
  static State& stateOf(World& world) {
    if (State* state = world.service<State>()) return *state;
    return world.installService(std::make_shared<State>());
  }
};

template <class T>
T* Singleton<T>::Instance(World& world) {
  State& state = stateOf(world);
  auto& _instance = state._instance;
  if (state.applicationIsQuitting) {
    Log::warning("[Singleton] Instance '" + typeName<T>() +
                 "' already destroyed on application quit. Won't create again - returning null.");
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> guard(state._lock);
  if (!_instance) {
    _instance = world.findObjectOfType<T>();
    if (world.findObjectsOfType<T>().size() >= 2) {
      Log::error(
          "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening the "
          "scene might fix it.");
      return _instance.get();
    }
    if (!_instance) {
      // Woken only once stored, so its own hooks find it rather than making a second one.
      World::ConstructionScope scope(world);
      Object& holder = world.createObject("(singleton) " + typeName<T>());
      _instance = &holder.template addComponent<T>();
    }
  }
  return _instance.get();
}

template <class T>
void Singleton<T>::OnDestroy() {
  State& state = stateOf(world());
  // A stray duplicate going away does not end the instance.
  if (state._instance && state._instance.get() != static_cast<T*>(this)) return;
  state.applicationIsQuitting = true;
  state._instance.reset();
}

}  // namespace zv
