#pragma once
// The house scene on a virtual clock over a scripted show server whose state a test sets.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Object.h"
#include "engine/World.h"
#include "house/HouseScene.h"
#include "house/HouseScreen.h"
#include "platform/http/HttpClient.h"
#include "platform/http/ScriptedTransport.h"
#include "server/Globals.h"
#include "shared/ServerData.h"
#include "shared/VotingFile.h"
#include "ui/Text.h"

namespace zv::test {

class HouseFixture : public ::testing::Test {
 protected:
  static constexpr const char* kServer = "http://house.test/server/index.php";
  static constexpr const char* kJoin = "http://192.168.1.10:8080/";

  void SetUp() override {
    Globals::SERVER_URL = kServer;
    transport->setResponder([this](const std::string& url) { return answer(url); });
    HttpClient::install(world, transport);
    World::ConstructionScope scope(world);
    screen = &buildHouseScene(world, {state, kJoin, 2.0});
  }
  void TearDown() override { Globals::SERVER_URL = std::string(Globals::kDefaultServerUrl); }

  // Frames of 1/30 s until the clock has moved on by `seconds`.
  void run(double seconds) {
    const double end = world.time() + seconds;
    while (world.time() < end - 1e-9) world.advance(1.0 / 30.0);
  }

  // Frames until the next read has gone out and its answer is in.
  void runToNextAnswer() {
    const auto sent = transport->sentCount();
    while (transport->sentCount() == sent) world.advance(1.0 / 30.0);
    world.advance(1.0 / 30.0);
  }

  std::string invResult() const {
    nlohmann::ordered_json body{{"STATUS", "OK"}, {"VALUE", status}, {"ITEMS", items}, {"WAIT", wait ? "YES" : "NO"}};
    body["VOTES"] = nlohmann::ordered_json::object();
    for (const auto& group : loadVotingFile(defaultVotingFile())) {
      for (const auto& option : group.Element) {
        auto found = votes.find(option.VotableDBField);
        body["VOTES"][option.VotableDBField] = found == votes.end() ? 0 : found->second;
      }
    }
    return body.dump();
  }

  std::optional<HttpResponse> answer(const std::string& url) {
    if (down) return HttpResponse::failure("Couldn't connect to server");
    const std::string query = url.substr(url.find('?') + 1);
    if (query == "inv_result") return HttpResponse::answer(200, invResult());
    // A server without the presence query (an older one) answers it with an error.
    if (query == "get_presence") {
      return presence ? HttpResponse::answer(200, *presence)
                      : HttpResponse::answer(400, R"({"STATUS":"ERROR","ERROR":"unknown operation 'get_presence'"})");
    }
    return HttpResponse::answer(400, R"({"STATUS":"ERROR"})");
  }

  bool showing(const Object* panel) const { return panel && panel->activeInHierarchy(); }
  static std::string text(const Text* label) { return label ? label->text : "<none>"; }
  HouseView& view() { return screen->View; }

  // What the scripted server holds.
  std::string status = "NOT_STARTED";
  std::vector<int> items;
  bool wait = false;
  std::map<std::string, int> votes;
  std::optional<std::string> presence;  // the presence answer's body; none: the server's error
  bool down = false;

  World world;
  std::shared_ptr<ServerData> state = std::make_shared<ServerData>(loadVotingFile(defaultVotingFile()));
  std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>([this] { return world.time(); });
  HouseScreen* screen = nullptr;
};

}  // namespace zv::test
