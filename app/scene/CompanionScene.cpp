/*
 * Assembles the companion scene so that its parts talk through shared event channels instead of
 * calling each other. The show state and channels are obtained first, then the server manager, the
 * canvas with the screen manager, the connection indicator and the app manager are created inside
 * one construction scope. The server manager raises its status and undelivered-vote events on
 * channels that the app manager's listeners hear, and both managers and the indicator share one
 * state object.
 */
#include "app/scene/CompanionScene.h"

#include "app/AppManager.h"
#include "app/ScreenManager.h"
#include "app/screens/CompanionTemplates.h"
#include "app/screens/ConnectionIndicator.h"
#include "app/screens/SceneAssets.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "server/PhoneIdentity.h"
#include "server/SeatTicket.h"
#include "server/ServerManager.h"
#include "shared/GameEvent.h"
#include "shared/GameIntEvent.h"
#include "shared/GameStringEvent.h"
#include "shared/ResetManager.h"
#include "shared/ServerData.h"
#include "ui/Canvas.h"

namespace zv {
namespace {

// The channels wired up here, held so that the raising side and the listening side receive the
// same object.
struct Channels {
  std::shared_ptr<GameEvent> itemsRequest, itemsRequestSuccessful, statusChanged, requestError, startLoading,
      endLoading;
  std::shared_ptr<GameIntEvent> itemAcquired, votesRequest, voteUndelivered;
  std::shared_ptr<GameStringEvent> voteForName, seatScanned;
};

// The initialisers must follow the member order of Channels. Several neighbours have the same
// type, so two swapped entries would still compile and silently cross their events.
Channels loadChannels(World& world) {
  return {sceneChannel<GameEvent>(world, "OnServerItemsRequest"),
          sceneChannel<GameEvent>(world, "OnServerItemsRequestSuccessful"),
          sceneChannel<GameEvent>(world, "OnServerStatusChanged"),
          sceneChannel<GameEvent>(world, "OnServerRequestError"),
          sceneChannel<GameEvent>(world, "OnServerStartLoading"),
          sceneChannel<GameEvent>(world, "OnServerEndLoading"),
          sceneChannel<GameIntEvent>(world, "OnServerItemAcquired"),
          sceneChannel<GameIntEvent>(world, "OnServerVotesRequest"),
          sceneChannel<GameIntEvent>(world, "OnServerVoteUndelivered"),
          sceneChannel<GameStringEvent>(world, "OnServerVoteForName"),
          sceneChannel<GameStringEvent>(world, "OnSeatScanned")};
}

// Adds one listener component to host for each call, so a host may carry several of the same type.
// Event is set after the component is added, which relies on the caller's construction scope to
// delay waking it until it is complete.
template <class Listener, class Channel, class Call>
void listen(Object& host, std::shared_ptr<Channel> event, Call call) {
  auto& listener = host.addComponent<Listener>();
  listener.Event = std::move(event);
  listener.Response.add(std::move(call));
}

// Needs an open construction scope: the manager's fields, PollOnStart among them, are filled in
// after addComponent and must be in place when it starts.
ServerManager& buildServerLink(World& world, const Channels& channels, const std::shared_ptr<ServerData>& state) {
  Object& host = world.createObject("ServerManager");
  auto& server = host.addComponent<ServerManager>();
  server.ServerData = state;
  server.PollOnStart = true;
  // Without a store only the phone id is made up; SeatCode keeps its default.
  if (auto* settings = world.service<Settings>()) {
    server.PhoneId = PhoneIdentity::Of(*settings);
    server.SeatCode = SeatTicket::Of(*settings);
  } else {
    // Nowhere to keep it: this run counts as one phone, a restart as another.
    server.PhoneId = PhoneIdentity::Make();
    Log::warning("no settings store: the phone id lasts for this run only");
  }
  server.OnServerStatusChanged = channels.statusChanged;
  server.OnServerItemsRequestSuccessful = channels.itemsRequestSuccessful;
  server.OnServerRequestError = channels.requestError;
  server.OnServerStartLoading = channels.startLoading;
  server.OnServerEndLoading = channels.endLoading;
  server.OnServerVoteUndelivered = channels.voteUndelivered;
  // The listeners capture a Ref, not the reference, so an event arriving after the manager is
  // destroyed does nothing.
  Ref<ServerManager> link(server);
  listen<GameEventListener>(host, channels.itemsRequest, [link] {
    if (link) link->OnServerItemsRequest();
  });
  listen<GameIntEventListener>(host, channels.itemAcquired, [link](std::int32_t clue) {
    if (link) link->OnServerItemAcquired(clue);
  });
  listen<GameIntEventListener>(host, channels.votesRequest, [link](std::int32_t group) {
    if (link) link->OnServerVotesRequest(group);
  });
  listen<GameStringEventListener>(host, channels.voteForName, [link](const std::string& key) {
    if (link) link->OnServerVoteForName(key);
  });
  listen<GameStringEventListener>(host, channels.seatScanned, [link](const std::string& code) {
    if (link) link->OnSeatScanned(code);
  });
  return server;
}

}  // namespace

CompanionScene buildCompanionScene(World& world, const CompanionSceneSetup& setup) {
  // A null serverData in the setup is replaced by a fresh ServerData. Everything below uses the
  // pointer the store returns, so all parts see the same state.
  auto state = world.assets().add(ServerDataPath, setup.serverData ? setup.serverData : std::make_shared<ServerData>());
  const Channels channels = loadChannels(world);
  registerCompanionTemplates(world.assets());

  CompanionScene scene;
  // Delays waking until the scope closes on return, so the order of creation below does not expose
  // half-configured components, and the managers' listeners exist before polling begins.
  World::ConstructionScope scope(world);
  world.createObject("ResetManager").addComponent<ResetManager>();
  scene.server = &buildServerLink(world, channels, state);

  Object& canvas = world.createObject("Canvas");
  canvas.addComponent<Canvas>();
  scene.screens = &world.createObject("ScreenManager").addComponent<ScreenManager>();
  scene.screens->StartScreen = GameScreens::StartScreen;
  // Set while the scope is still open, so the screen manager has its canvas before it starts.
  scene.screens->canvasRoot = &canvas;

  ConnectionIndicator::build(world, state);

  Object& appHost = world.createObject("AppManager");
  scene.app = &appHost.addComponent<AppManager>();
  scene.app->ServerData = state;
  scene.app->PushBrokerUrl = setup.pushBroker;
  // As with the server link, the Ref lets the callbacks outlive the app manager harmlessly.
  Ref<AppManager> app(*scene.app);
  listen<GameEventListener>(appHost, channels.statusChanged, [app] {
    if (app) app->OnServerStatusChanged();
  });
  listen<GameIntEventListener>(appHost, channels.voteUndelivered, [app](std::int32_t group) {
    if (app) app->OnVoteUndelivered(group);
  });
  // The pointers in the result are borrowed: the components live on the world's objects, so they
  // must not be deleted by the caller or used after those objects are gone.
  return scene;
}

}  // namespace zv
