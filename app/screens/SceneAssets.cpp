/*
 * Gives templates the show state kept in the world's asset store.
 */
#include "app/screens/SceneAssets.h"

#include "shared/ServerData.h"

namespace zv {

std::shared_ptr<ServerData> sceneServerData(World& world) {
  return world.assets().add(ServerDataPath, std::make_shared<ServerData>());
}

}  // namespace zv
