#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/ScreenManager.h"
#include "app/device/AppDevice.h"
#include "app/input/Taps.h"
#include "app/screens/CompanionTemplates.h"
#include "app/screens/SceneAssets.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "platform/device/RecordingVibrator.h"
#include "platform/http/HttpClient.h"
#include "platform/http/ScriptedTransport.h"
#include "platform/sdl/Texture.h"
#include "server/Globals.h"
#include "server/ServerManager.h"
#include "shared/GameEvent.h"
#include "shared/GameIntEvent.h"
#include "shared/GameStringEvent.h"
#include "shared/ServerData.h"
#include "shared/VotingFile.h"
#include "ui/Canvas.h"
#include "ui/EventSystem.h"

namespace zv::test {

// A folder of its own under the system's temporary folder, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("zv-screens-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The companion scene as the phone has it, on the virtual clock: the show state from the authored
// voting file, the channels and a ServerManager answering them over a scripted transport, a
// recording vibrator, a blank camera, a settings file, and the ScreenManager with the app's own templates.
// Taps go through the event system at the visible centre of a named object, as a finger.
class CompanionScreensFixture : public ::testing::Test {
 protected:
  static constexpr const char* kUrl = "http://show.test/server/index.php";

  CompanionScreensFixture() {
    Globals::SERVER_URL = kUrl;
    data = std::make_shared<ServerData>(loadVotingFile(defaultVotingFile()));
    world.assets().add(ServerDataPath, data);
    world.installService(std::make_shared<Settings>(scratch.path() / "settings.json"));
    // A camera that films a blank wall: the investigation screen runs without its refusal alert.
    std::filesystem::create_directories(scratch.path() / "frames");
    Texture::fromPixels(16, 16)->savePng(scratch.path() / "frames" / "0.png");
    AppDevice::install(world, {AppDevice::cameraFromSource("frames:" + (scratch.path() / "frames").string()), vibrator});
    registerCompanionTemplates(world.assets());
  }
  ~CompanionScreensFixture() override {
    Globals::SERVER_URL = std::string(Globals::kDefaultServerUrl);
  }

  // Builds the scene; the manager shows `start` at once.
  ScreenManager& start(GameScreens start = GameScreens::InventoryScreen) {
    World::ConstructionScope scope(world);
    canvas = &world.createObject("Canvas");
    canvas->addComponent<Canvas>();
    addServerManager();
    auto& manager = world.createObject("ScreenManager").addComponent<ScreenManager>();
    manager.StartScreen = start;
    manager.canvasRoot = canvas;
    return manager;
  }

  // A finger on the named object; fails the test when it is not visible.
  void tap(const std::string& name) {
    EXPECT_TRUE(tapObject(world, events, name)) << name << " is not visible";
  }
  bool visible(const std::string& name) const { return visibleCentre(world, name).has_value(); }

  // The URLs sent since the last call, in order.
  std::vector<std::string> takeSent() {
    const auto& all = transport->sentUrls();
    std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
    seen_ = all.size();
    return fresh;
  }
  static std::string url(const std::string& query) { return std::string(kUrl) + "?" + query; }

  // Answers every waiting request with this body and lets a frame deliver them.
  void answerAll(const std::string& body) {
    while (!transport->waiting().empty()) transport->answerOk(0, body);
    world.advance(1.0 / 60);
  }

  template <class Channel>
  std::shared_ptr<Channel> channel(const std::string& name) {
    return sceneChannel<Channel>(world, name);
  }

  ScopedLogCapture log;
  ScratchDir scratch;
  World world;
  std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
  HttpClient& client = HttpClient::install(world, transport);
  EventSystem& events = EventSystem::of(world);
  std::shared_ptr<RecordingVibrator> vibrator = std::make_shared<RecordingVibrator>();
  std::shared_ptr<ServerData> data;
  Object* canvas = nullptr;
  ServerManager* serverManager = nullptr;

 private:
  template <class Listener, class Channel, class Call>
  static void listen(Object& host, std::shared_ptr<Channel> event, Call call) {
    auto& listener = host.addComponent<Listener>();
    listener.Event = std::move(event);
    listener.Response.add(std::move(call));
  }

  void addServerManager() {
    Object& host = world.createObject("ServerManager");
    auto& server = host.addComponent<ServerManager>();
    server.ServerData = data;
    serverManager = &server;
    server.PollOnStart = false;
    server.OnServerItemsRequestSuccessful = channel<GameEvent>("OnServerItemsRequestSuccessful");
    server.OnServerStatusChanged = channel<GameEvent>("OnServerStatusChanged");
    Ref<ServerManager> link(server);
    listen<GameEventListener>(host, channel<GameEvent>("OnServerItemsRequest"), [link] {
      if (link) link->OnServerItemsRequest();
    });
    listen<GameIntEventListener>(host, channel<GameIntEvent>("OnServerVotesRequest"), [link](std::int32_t group) {
      if (link) link->OnServerVotesRequest(group);
    });
    listen<GameStringEventListener>(host, channel<GameStringEvent>("OnServerVoteForName"),
                                    [link](const std::string& key) {
                                      if (link) link->OnServerVoteForName(key);
                                    });
  }

  std::size_t seen_ = 0;
};

}  // namespace zv::test
