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
// warns and returns null instead of making a new one. The state is static, one set per T; tests
// that run several worlds call ResetStaticState between them.
template <class T>
class Singleton : public Component {
 public:
  static T* Instance(World& world);
  static bool IsInstanced() { return static_cast<bool>(_instance); }
  static void ResetStaticState() {
    std::lock_guard<std::recursive_mutex> guard(lock());
    _instance.reset();
    applicationIsQuitting = false;
  }

 protected:
  void OnDestroy() override;

 private:
  // Recursive: making the instance wakes it, and its hooks may ask for Instance again.
  static std::recursive_mutex& lock() {
    static std::recursive_mutex _lock;
    return _lock;
  }

  static inline Ref<T> _instance;
  static inline bool applicationIsQuitting = false;
};

template <class T>
T* Singleton<T>::Instance(World& world) {
  if (applicationIsQuitting) {
    Log::warning("[Singleton] Instance '" + typeName<T>() +
                 "' already destroyed on application quit. Won't create again - returning null.");
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> guard(lock());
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
  // A stray duplicate going away does not end the instance.
  if (_instance && _instance.get() != static_cast<T*>(this)) return;
  applicationIsQuitting = true;
  _instance.reset();
}

}  // namespace zv
