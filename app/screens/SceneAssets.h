#pragma once
#include <memory>
#include <string>

#include "engine/AssetStore.h"
#include "engine/World.h"

namespace zv {

class ServerData;

// The shared data assets a template refers to, by their asset store paths: channels under
// "Events/<name>" (made empty on first use, as every scene does), the show state at ServerDataPath.
inline constexpr const char* ServerDataPath = "Data/ServerData";

template <class Channel>
std::shared_ptr<Channel> sceneChannel(World& world, const std::string& name) {
  return world.assets().add("Events/" + name, std::make_shared<Channel>());
}

// The scene's show state; an empty one (no vote groups) when the scene loaded none.
std::shared_ptr<ServerData> sceneServerData(World& world);

}  // namespace zv
