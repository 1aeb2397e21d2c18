/*
 * Lets server manager tests run without a network. A scripted transport holds requests until the
 * test answers them, and the world moves only when it is advanced, so the order of answers and
 * events is entirely up to the test. Listeners on a manager's channels append to one shared list,
 * which makes the order of events a plain comparison.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/World.h"
#include "platform/http/HttpClient.h"
#include "platform/http/ScriptedTransport.h"
#include "server/Globals.h"
#include "server/ServerManager.h"
#include "shared/GameEvent.h"

namespace zv::testing {

// Names under .test are reserved for testing, so this address cannot belong to a real server.
inline constexpr const char* kTestServerUrl = "http://show.test/server/index.php";

// A world with a scripted HTTP client, a show state and one server manager whose result
// channels note their names, in raising order, in `raised`.
class ServerManagerFixture : public ::testing::Test {
 protected:
  // Runs after the members are built, so a manager created by a member initialiser exists before
  // the address is set. That works as long as it sends nothing before the test body starts.
  void SetUp() override { Globals::SERVER_URL = kTestServerUrl; }
  void TearDown() override { Globals::SERVER_URL = std::string(Globals::kDefaultServerUrl); }

  static std::string url(const std::string& query) { return std::string(kTestServerUrl) + "?" + query; }

  // The state is passed in so that several managers can share one, and so that a test can still
  // inspect it after its manager is destroyed.
  ServerManager& addManager(bool pollOnStart, std::shared_ptr<zv::ServerData> state) {
    World::ConstructionScope scope(world);
    auto& object = world.createObject("ServerManager");
    auto& manager = object.addComponent<ServerManager>();
    manager.ServerData = std::move(state);
    manager.PollOnStart = pollOnStart;
    manager.OnServerItemsRequestSuccessful = channel(object, "ItemsRequestSuccessful");
    manager.OnServerStatusChanged = channel(object, "StatusChanged");
    manager.OnServerRequestError = channel(object, "RequestError");
    manager.OnServerStartLoading = channel(object, "StartLoading");
    manager.OnServerEndLoading = channel(object, "EndLoading");
    return manager;
  }

  // Answers the oldest waiting request and lets the frame deliver it.
  void answerOldest(const std::string& body, long status = 200) {
    // An answered request leaves the waiting list, so repeated calls work through the requests
    // from oldest to newest.
    transport->answer(0, HttpResponse::answer(status, body));
    world.advance(0.01);
  }

  World world;
  std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
  HttpClient& client = HttpClient::install(world, transport);
  std::vector<std::string> raised;

 private:
  // The name is copied into the response because the parameter is gone by the time the event is
  // raised.
  std::shared_ptr<GameEvent> channel(Object& owner, std::string name) {
    auto event = std::make_shared<GameEvent>();
    auto& listener = owner.addComponent<GameEventListener>();
    listener.Event = event;
    listener.Response.add([this, name] { raised.push_back(name); });
    return event;
  }
};

}  // namespace zv::testing
