#pragma once
#include <memory>
#include <string>

namespace zv {

class AppManager;
class ScreenManager;
class ServerData;
class ServerManager;
class World;

struct CompanionSceneSetup {
  std::shared_ptr<ServerData> serverData;  // the show state, with the voting file's groups
  std::string pushBroker;                  // "mqtt://HOST:PORT", or empty for the setting / none
};

struct CompanionScene {
  ServerManager* server = nullptr;
  ScreenManager* screens = nullptr;
  AppManager* app = nullptr;
};

// Builds the companion app's scene in the world: the show state and the event channels in the
// asset store first (the resettable ones join the reset registry), the screen and modal
// templates, then the scene's components, woken together: the reset registry's component, the
// server manager polling the status from its start with listeners for the channels it serves,
// the UI canvas (1080 x 1920) with the screen manager showing StartScreen, and the app manager
// listening for status changes. The world needs an HttpClient, and an AppDevice for the screens
// that use the device (one with the defaults is made otherwise).
CompanionScene buildCompanionScene(World& world, const CompanionSceneSetup& setup);

}  // namespace zv
