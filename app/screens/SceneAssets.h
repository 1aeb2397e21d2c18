#pragma once
#include <memory>
#include <string>

#include "engine/AssetStore.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/World.h"
#include "shared/GameEvent.h"

namespace zv {

class ServerData;

// The shared data assets a template refers to, by their asset store paths: channels under
// "Events/<name>" (made empty on first use, as every scene does), the show state at ServerDataPath.
inline constexpr const char* ServerDataPath = "Data/ServerData";

template <class Channel>
std::shared_ptr<Channel> sceneChannel(World& world, const std::string& name) {
  return world.assets().add("Events/" + name, std::make_shared<Channel>());
}

// Adds to owner a listener on the scene channel `name` that calls target's method each time the
// channel is raised, as long as target lives.
template <class T>
void callOnSceneEvent(Object& owner, const std::string& name, T& target, void (T::*method)()) {
  auto& listener = owner.addComponent<GameEventListener>();
  listener.Event = sceneChannel<GameEvent>(owner.world(), name);
  Ref<T> alive(target);
  listener.Response.add([alive, method] {
    if (alive) (alive.get()->*method)();
  });
}

// The scene's show state; an empty one (no vote groups) when the scene loaded none.
std::shared_ptr<ServerData> sceneServerData(World& world);

}  // namespace zv
