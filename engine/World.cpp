#include "engine/World.h"

#include <algorithm>
#include <utility>

#include "engine/Component.h"
#include "engine/Guarded.h"
#include "engine/Log.h"

namespace zv {
namespace {

// A hook that throws is logged and the frame goes on, as it does for any failing component.
template <class F>
void callHook(const Component& component, const char* hook, F&& call) {
  guarded([&] { return std::string(hook) + " of " + component.object().path(); }, std::forward<F>(call));
}

}  // namespace

World::World(std::shared_ptr<Clock> clock, std::shared_ptr<AssetStore> assets)
    : clock_(std::move(clock)), assets_(assets ? std::move(assets) : std::make_shared<AssetStore>()) {
  time_ = clock_->now();
  routines_.beginFrame(0, time_);  // waits begun before the first frame count from the clock's time
}

World::~World() {
  tearingDown_ = true;
  routines_.stopEverything();
  // A hook may move objects to the roots meanwhile: repeat until every root is torn down. Nothing
  // wakes during teardown, so no hook runs twice and the loop ends.
  for (bool again = true; again;) {
    again = false;
    for (auto* root : rootObjects()) {
      if (!root->alive()) continue;
      tearDown(*root);
      again = true;
    }
  }
  roots_.clear();
  routines_.stopEverything();
}

// ---- objects ----------------------------------------------------------------------------------

Object& World::createObject(std::string name, Object* parent) {
  auto object = std::make_unique<Object>(*this, std::move(name));
  auto& created = *object;
  created.parent_ = parent;
  if (parent) {
    parent->children_.push_back(std::move(object));
  } else {
    roots_.push_back(std::move(object));
  }
  return created;
}

Object* World::instantiate(std::string_view templatePath, Object* parent) {
  const Template* source = assets_->findTemplate(templatePath);
  if (!source) {
    Log::error("No template at " + std::string(templatePath));
    return nullptr;
  }
  return &instantiate(*source, parent);
}

Object& World::instantiate(const Template& source, Object* parent) {
  ConstructionScope scope(*this);
  Object& root = createObject(source.name + "(Clone)", parent);
  if (source.build) source.build(root);
  return root;
}

void World::destroy(Object& object) {
  if (tearingDown_ || object.destroyPending_) return;
  object.destroyPending_ = true;
  pendingObjectDestroys_.emplace_back(&object);
}

void World::destroy(Component& component) {
  if (tearingDown_ || component.destroyPending_) return;
  component.destroyPending_ = true;
  pendingComponentDestroys_.emplace_back(&component);
}

Object* World::find(std::string_view name) const {
  std::vector<const Object*> stack;
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    const Object* at = stack.back();
    stack.pop_back();
    if (!at->activeSelf_) continue;
    if (at->name_ == name) return const_cast<Object*>(at);
    for (auto it = at->children_.rbegin(); it != at->children_.rend(); ++it) stack.push_back(it->get());
  }
  return nullptr;
}

std::vector<Object*> World::rootObjects() const {
  std::vector<Object*> list;
  for (auto& root : roots_) list.push_back(root.get());
  return list;
}

void World::collectActive(std::vector<Component*>& out) const {
  for (auto& root : roots_) root->collectComponents(out, false);
}

void World::loadScene(std::function<void(World&)> build) {
  if (inFrame_) {
    pendingScene_ = std::move(build);
    return;
  }
  for (auto* root : rootObjects()) {
    if (!root->persistent_) destroyNow(*root);
  }
  ConstructionScope scope(*this);
  build(*this);
}

std::unique_ptr<Object> World::takeOut(Object& object) {
  auto& siblings = object.parent_ ? object.parent_->children_ : roots_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& o) { return o.get() == &object; });
  if (it == siblings.end()) return nullptr;
  auto owned = std::move(*it);
  siblings.erase(it);
  return owned;
}

// ---- component lifecycle ------------------------------------------------------------------------

World::ConstructionScope::ConstructionScope(World& world) : world_(world) { ++world_.constructionDepth_; }

World::ConstructionScope::~ConstructionScope() {
  if (--world_.constructionDepth_ > 0) return;
  while (!world_.pendingWake_.empty()) {
    auto batch = std::move(world_.pendingWake_);
    world_.pendingWake_.clear();
    for (auto& component : batch) {
      if (component) world_.wake(*component);
    }
  }
}

void World::registerComponent(Component& component) {
  components_.emplace_back(&component);
  if (constructionDepth_ > 0) {
    pendingWake_.emplace_back(&component);
  } else {
    wake(component);
  }
}

void World::wake(Component& component) {
  if (!component.alive() || tearingDown_ || component.object_->tearingDown_) return;
  if (!component.awake_ && constructionDepth_ > 0) return;  // woken when the scope closes
  bool active = component.object_->activeInHierarchy();
  if (!component.awake_) {
    if (!active) return;  // woken when its object first becomes active
    component.awake_ = true;
    callHook(component, "Awake", [&] { component.Awake(); });
    if (!component.alive()) return;
    active = component.object_->activeInHierarchy();
  }
  bool live = active && component.enabled_;
  if (live && !component.live_) {
    component.live_ = true;
    if (!component.started_) startsPending_ = true;
    callHook(component, "OnEnable", [&] { component.OnEnable(); });
  } else if (!live && component.live_) {
    component.live_ = false;
    callHook(component, "OnDisable", [&] { component.OnDisable(); });
  }
}

void World::runStarts() {
  // Most frames start nothing: skip the walk over every component then.
  if (!startsPending_) return;
  startsPending_ = false;
  auto snapshot = components_;
  for (auto& ref : snapshot) {
    Component* component = ref.get();
    if (!component || !component->live_ || component->started_) continue;
    component->started_ = true;
    callHook(*component, "Start", [&] { component->Start(); });
  }
}

void World::runUpdates() {
  auto snapshot = components_;
  for (auto& ref : snapshot) {
    Component* component = ref.get();
    if (!component || !component->live_ || !component->started_) continue;
    callHook(*component, "Update", [&] { component->Update(); });
  }
}

// ---- destruction --------------------------------------------------------------------------------

// Every component goes through here on its way out, alone or with its object: all of them stop
// their routines and get OnDisable first, then OnDestroy, and then read as gone.
void World::retire(const std::vector<Component*>& components) {
  for (auto* component : components) {
    if (!component->alive()) continue;
    routines_.stopAll(*component);
    if (component->live_) {
      component->live_ = false;
      callHook(*component, "OnDisable", [&] { component->OnDisable(); });
    }
  }
  for (auto* component : components) {
    if (component->alive() && component->awake_) {
      callHook(*component, "OnDestroy", [&] { component->OnDestroy(); });
    }
    routines_.stopAll(*component);  // in case OnDestroy started one
    component->expire();
  }
}

void World::tearDown(Object& object) {
  object.tearingDown_ = true;
  retire(object.components());
  // A hook above may have moved a child out of the dying subtree: that child lives on.
  for (auto* child : object.children()) {
    if (child->alive() && child->isChildOf(object)) tearDown(*child);
  }
  object.expire();
}

void World::destroyNow(Object& object) {
  tearDown(object);
  takeOut(object);  // frees the subtree
}

void World::processDestroys() {
  // OnDestroy hooks may destroy more; each round carries out what the last one asked for.
  constexpr int kMaxRounds = 100;
  int round = 0;
  for (; round < kMaxRounds && (!pendingObjectDestroys_.empty() || !pendingComponentDestroys_.empty()); ++round) {
    auto components = std::move(pendingComponentDestroys_);
    pendingComponentDestroys_.clear();
    for (auto& ref : components) {
      Component* component = ref.get();
      if (!component) continue;
      retire({component});
      std::erase_if(component->object_->components_, [&](auto& c) { return c.get() == component; });
    }
    auto objects = std::move(pendingObjectDestroys_);
    pendingObjectDestroys_.clear();
    for (auto& ref : objects) {
      if (Object* object = ref.get()) destroyNow(*object);
    }
  }
  if (round == kMaxRounds && (!pendingObjectDestroys_.empty() || !pendingComponentDestroys_.empty())) {
    Log::error("Destroying went on for " + std::to_string(kMaxRounds) + " rounds in frame " +
               std::to_string(frameCount_) + " (an OnDestroy keeps destroying more); " +
               std::to_string(pendingObjectDestroys_.size()) + " objects and " +
               std::to_string(pendingComponentDestroys_.size()) + " components wait for the next frame");
  }
  std::erase_if(components_, [](const Ref<Component>& c) { return !c; });
}

// ---- frame loop ---------------------------------------------------------------------------------

void World::tick() {
  double now = clock_->now();
  ++frameCount_;
  deltaTime_ = now - time_;
  time_ = now;
  routines_.beginFrame(frameCount_, time_);
  inFrame_ = true;
  runHooks(FrameStage::Input);
  runHooks(FrameStage::Network);
  runHooks(FrameStage::Early);
  runStarts();
  runUpdates();
  routines_.resumeDue();
  runHooks(FrameStage::Animate);
  runHooks(FrameStage::Render);
  routines_.resumeEndOfFrame();
  processDestroys();
  inFrame_ = false;
  if (pendingScene_) loadScene(std::exchange(pendingScene_, nullptr));
}

void World::advance(double seconds) {
  if (!clock_->isVirtual()) {
    Log::error("World::advance needs a virtual clock");
    return;
  }
  static_cast<VirtualClock&>(*clock_).advance(seconds);
  tick();
}

void World::runFor(double seconds, double frameTime) {
  auto frames = static_cast<long>(seconds / frameTime + 1e-9);
  for (long i = 0; i < frames && !quitRequested_; ++i) advance(frameTime);
  double rest = seconds - static_cast<double>(frames) * frameTime;
  if (rest > 1e-9 && !quitRequested_) advance(rest);
}

int World::addFrameHook(FrameStage stage, std::function<void()> hook) {
  int id = nextHookId_++;
  hooks_.push_back(Hook{id, stage, std::move(hook)});
  return id;
}

void World::removeFrameHook(int id) {
  std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

void World::replaceService(std::type_index type, std::shared_ptr<void> instance, int hook) {
  auto& entry = services_[type];
  if (entry.hook) removeFrameHook(entry.hook);
  // The old instance goes after the entry holds the new one, so its destructor sees the new one.
  auto old = std::exchange(entry, Service{std::move(instance), hook});
}

void World::runHooks(FrameStage stage) {
  // Hooks added during the stage wait for the next frame; a hook removed during it (its owner may
  // be gone) does not run again.
  std::vector<int> ids;
  for (auto& hook : hooks_) {
    if (hook.stage == stage) ids.push_back(hook.id);
  }
  for (int id : ids) {
    auto it = std::find_if(hooks_.begin(), hooks_.end(), [id](const Hook& h) { return h.id == id; });
    if (it == hooks_.end()) continue;
    auto run = it->run;  // a copy: the hook may remove itself while it runs
    guarded("Frame hook", run);
  }
}

}  // namespace zv
