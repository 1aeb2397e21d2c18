#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/AssetStore.h"
#include "engine/Clock.h"
#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/RoutineScheduler.h"

namespace zv {

class Component;

// Where extra per-frame work plugs into the frame, in this order. The order of the world's own
// services is fixed here, not by the order they were installed in.
enum class FrameStage {
  Input,    // before Start and Update: input events reach the UI (EventSystem)
  Network,  // then HTTP completions (HttpClient), so routines see them in this frame
  Early,    // then any other pump (device feeds)
  Animate,  // after routines: tweens (TweenManager)
  Render,   // drawing (UiRenderer)
};

// One scene run: the object tree, the frame loop and the routines.
// A frame runs, in order: Input, Network and Early hooks, pending Starts, Updates, due routines,
// Animate hooks, Render hooks, end-of-frame routines, deferred destruction.
class World {
 public:
  explicit World(std::shared_ptr<Clock> clock = std::make_shared<VirtualClock>(),
                 std::shared_ptr<AssetStore> assets = nullptr);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Objects.
  Object& createObject(std::string name, Object* parent = nullptr);
  // Clones the template registered at path under parent; logs an error and returns null when the
  // store has none.
  Object* instantiate(std::string_view templatePath, Object* parent = nullptr);
  Object& instantiate(const Template& source, Object* parent = nullptr);
  // Takes effect at the end of the current frame.
  void destroy(Object& object);
  void destroy(Component& component);
  // First active object with this name, depth-first over the roots.
  Object* find(std::string_view name) const;
  template <class T>
  T* findObjectOfType() const;
  template <class T>
  std::vector<T*> findObjectsOfType() const;
  std::vector<Object*> rootObjects() const;

  // Destroys every root object not marked to survive, at once, then builds the new scene.
  // Asked for during a frame (from a hook or a routine), the change waits for the end of that
  // frame, so that nothing running is freed under its own feet.
  void loadScene(std::function<void(World&)> build);

  // While a construction scope is open, new components are created without their hooks; when the
  // outermost scope closes, every new component is woken (Awake, OnEnable) in creation order, so
  // that a scene or clone is complete before its first hook runs.
  class ConstructionScope {
   public:
    explicit ConstructionScope(World& world);
    ~ConstructionScope();
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;

   private:
    World& world_;
  };

  // Frame loop.
  void tick();                                      // one frame at the clock's time
  void advance(double seconds);                     // virtual clock only: move it, then one frame
  void runFor(double seconds, double frameTime = 1.0 / 60.0);  // virtual clock only
  double time() const { return time_; }
  double deltaTime() const { return deltaTime_; }
  long frameCount() const { return frameCount_; }
  Clock& clock() const { return *clock_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  int targetFrameRate() const { return targetFrameRate_; }
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  int addFrameHook(FrameStage stage, std::function<void()> hook);
  void removeFrameHook(int id);

  // World services: one shared instance per type (event system, HTTP client, tweens, renderer).
  // The world owns the instance; installing another of the same type replaces it, and the old
  // one's frame step stops with it. A service with a frame step runs it once a frame in its stage
  // for as long as it is the world's. Each service offers T::install(world, ...) (makes a new one,
  // replacing) or, when it can be made without arguments, T::of(world) (the world's, made on first
  // use); both come here.
  template <class T>
  T& installService(std::shared_ptr<T> service, FrameStage stage, void (T::*step)());
  template <class T>
  T& installService(std::shared_ptr<T> service);
  template <class T>
  T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.instance.get());
  }

  AssetStore& assets() const { return *assets_; }
  RoutineScheduler& routines() { return routines_; }

 private:
  friend class Object;
  friend class Component;

  void registerComponent(Component& component);
  void wake(Component& component);
  void runStarts();
  void runUpdates();
  void runHooks(FrameStage stage);
  void processDestroys();
  void retire(const std::vector<Component*>& components);
  void destroyNow(Object& object);
  void tearDown(Object& object);
  std::unique_ptr<Object> takeOut(Object& object);
  void collectActive(std::vector<Component*>& out) const;

  std::shared_ptr<Clock> clock_;
  std::shared_ptr<AssetStore> assets_;
  RoutineScheduler routines_;
  std::vector<std::unique_ptr<Object>> roots_;
  std::vector<Ref<Component>> components_;  // creation order
  std::vector<Ref<Component>> pendingWake_;
  std::vector<Ref<Object>> pendingObjectDestroys_;
  std::vector<Ref<Component>> pendingComponentDestroys_;
  int constructionDepth_ = 0;
  bool startsPending_ = false;  // a live component has not had its Start yet

  struct Hook {
    int id;
    FrameStage stage;
    std::function<void()> run;
  };
  std::vector<Hook> hooks_;
  int nextHookId_ = 1;
  struct Service {
    std::shared_ptr<void> instance;
    int hook = 0;  // its frame step, 0 for none
  };
  void replaceService(std::type_index type, std::shared_ptr<void> instance, int hook);
  std::unordered_map<std::type_index, Service> services_;

  double time_ = 0.0;
  double deltaTime_ = 0.0;
  long frameCount_ = 0;
  int targetFrameRate_ = 60;
  bool quitRequested_ = false;
  bool tearingDown_ = false;
  bool inFrame_ = false;
  std::function<void(World&)> pendingScene_;
};

template <class T>
T& World::installService(std::shared_ptr<T> service, FrameStage stage, void (T::*step)()) {
  T& installed = *service;
  std::weak_ptr<T> weak = service;
  int hook = addFrameHook(stage, [weak, step] {
    if (auto alive = weak.lock()) ((*alive).*step)();
  });
  replaceService(std::type_index(typeid(T)), std::move(service), hook);
  return installed;
}

template <class T>
T& World::installService(std::shared_ptr<T> service) {
  T& installed = *service;
  replaceService(std::type_index(typeid(T)), std::move(service), 0);
  return installed;
}

template <class T>
T* World::findObjectOfType() const {
  std::vector<Component*> all;
  collectActive(all);
  for (auto* component : all) {
    if (auto* match = dynamic_cast<T*>(component)) return match;
  }
  return nullptr;
}

template <class T>
std::vector<T*> World::findObjectsOfType() const {
  std::vector<Component*> all;
  collectActive(all);
  std::vector<T*> found;
  for (auto* component : all) {
    if (auto* match = dynamic_cast<T*>(component)) found.push_back(match);
  }
  return found;
}

}  // namespace zv
