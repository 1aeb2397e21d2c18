// Deferred, frame-delayed and repeating calls of Utils, on the routine carrier.
#include <map>
#include <memory>
#include <stdexcept>

#include "engine/Object.h"
#include "engine/Waits.h"
#include "engine/World.h"
#include "engine/BaseClass.h"
#include "utils/Utils.h"

namespace zv {

Ref<Component> Utils::invoker;
namespace {

// One entry per interval that has started and not yet seen its stop: its number and running flag.
std::map<std::int32_t, bool> intervals;
// How many intervals have been started; the number of the last one.
std::int32_t intervalCoroutines = 0;

constexpr const char* kCarrierName = "CoRoutineCaller";

// Held by the world as a service: it goes with the world, which tells Utils the world has ended.
struct UtilsWorldToken {};

World* currentWorld = nullptr;
std::weak_ptr<UtilsWorldToken> currentWorldToken;

World& liveWorld() {
  if (!currentWorld || currentWorldToken.expired()) {
    throw std::logic_error("Utils has no world for its routine carrier: call Utils::setWorld first");
  }
  return *currentWorld;
}

void requireAction(const Utils::Action& action, const char* who) {
  if (!action) throw std::invalid_argument(std::string(who) + " needs an action");
}

}  // namespace

void Utils::setWorld(World& world) {
  auto token = std::make_shared<UtilsWorldToken>();
  world.installService(token);
  currentWorld = &world;
  currentWorldToken = token;
  // A carrier of another world cannot run this world's routines.
  if (invoker && &invoker->world() != &world) invoker.reset();
}

World& Utils::utilsWorld() {
  if (invoker) return invoker->world();
  return liveWorld();
}

Component& Utils::getCaller() {
  if (invoker) return *invoker;
  World& world = liveWorld();
  Object* carrier = world.find(kCarrierName);
  if (!carrier) {
    carrier = &world.createObject(kCarrierName);
    carrier->dontDestroyOnLoad();
  }
  // One found in the scene keeps its own lifetime: it goes with its scene.
  BaseClass* component = carrier->getComponent<BaseClass>();
  if (!component) component = &carrier->addComponent<BaseClass>();
  invoker = Ref<Component>(component);
  return *component;
}

Component& Utils::launcherOrCaller(const Ref<Component>& launcher) {
  if (Component* live = launcher.get()) return *live;
  return getCaller();
}

RoutineHandle Utils::StartCoroutine(Routine routine, Ref<Component> launcher) {
  return launcherOrCaller(launcher).startRoutine(std::move(routine));
}

void Utils::CallDelayCoroutine(Action action, float delay, Ref<Component> launcher) {
  requireAction(action, "CallDelayCoroutine");
  launcherOrCaller(launcher).startRoutine(_DelayCall(std::move(action), delay));
}

void Utils::CallWaitFrameCoroutine(Action action, std::int32_t frame, Ref<Component> launcher) {
  requireAction(action, "CallWaitFrameCoroutine");
  launcherOrCaller(launcher).startRoutine(_WaitFrameCall(std::move(action), frame));
}

std::int32_t Utils::CallIntervalCoroutine(IntervalAction action, float intervalSeconds, Ref<Component> launcher) {
  Component& runner = launcherOrCaller(launcher);
  std::int32_t number = ++intervalCoroutines;
  intervals[number] = true;
  runner.startRoutine(_IntervalCall(number, std::move(action), intervalSeconds));
  return number;
}

void Utils::StopIntervalCoroutine(std::int32_t num) {
  if (auto entry = intervals.find(num); entry != intervals.end()) entry->second = false;
}

std::optional<bool> Utils::intervalState(std::int32_t num) {
  if (auto entry = intervals.find(num); entry != intervals.end()) return entry->second;
  return std::nullopt;
}

Routine Utils::_DelayCall(Action act, float delay) {
  co_await WaitForSeconds{delay};
  act();
}

Routine Utils::_WaitFrameCall(Action act, std::int32_t frame) {
  for (std::int32_t waited = 0; waited < frame; ++waited) co_await EndOfFrame{};
  act();
}

Routine Utils::_IntervalCall(std::int32_t num, IntervalAction act, float intervalSeconds) {
  for (;;) {
    auto entry = intervals.find(num);
    if (entry == intervals.end()) co_return;
    if (!entry->second) {
      intervals.erase(entry);
      co_return;
    }
    if (act) act(num);
    co_await WaitForSeconds{intervalSeconds};
  }
}

}  // namespace zv
