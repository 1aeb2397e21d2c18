/*
 * Runs the console on a virtual clock that moves only when a test advances it, and answers
 * requests from strings the test can change while it runs. The world is the one source of time:
 * the transport, the player and the request log all read it. The constructor prepares the
 * transport, player and vote data but no scene, so a test can set other answers first. Then
 * start() or startAuthoredShow() builds the scene and fills in `console`, which is null until
 * then, and run() moves time on.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/ConsoleScene.h"
#include "console/PCAppManager.h"
#include "console/Timecodes.h"
#include "engine/World.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/SilentAudioPlayer.h"
#include "platform/http/HttpClient.h"
#include "platform/http/ScriptedTransport.h"
#include "server/Globals.h"
#include "shared/ServerData.h"
#include "shared/VotingFile.h"

namespace zv::test {

inline const std::string kServer = "http://show.test/server/index.php";

// The console's scene on a virtual clock, with a silent player and a scripted server that
// answers every request at once: items from `itemsBody`, vote counts from `votesBody`, presence
// from `presenceBody`, "OK" otherwise. Every request is noted with the world time it left at.
class ConsoleFixture : public ::testing::Test {
 public:
  struct Sent {
    double time;
    std::string query;  // after the "?"
  };

  ConsoleFixture() {
    Globals::SERVER_URL = kServer;
    transport = std::make_shared<ScriptedTransport>([this] { return world.time(); });
    transport->setResponder([this](const std::string& url) -> std::optional<HttpResponse> {
      // Without a "?" find gives npos, npos + 1 wraps to 0, and the whole URL is kept.
      const std::string query = url.substr(url.find('?') + 1);
      // Noted here, so a test that sets its own responder gets no new entries unless it adds them
      // itself.
      sent.push_back({world.time(), query});
      if (query.starts_with("get_value_hash")) return HttpResponse::answer(200, itemsBody);
      if (query.starts_with("get_votes")) return HttpResponse::answer(200, votesBody);
      if (query.starts_with("get_presence")) return HttpResponse::answer(200, presenceBody);
      return HttpResponse::answer(200, R"({"STATUS":"OK"})");
    });
    HttpClient::install(world, transport);
    player = std::make_shared<SilentAudioPlayer>([this] { return world.time(); });
    state = std::make_shared<ServerData>(loadVotingFile(defaultVotingFile()));
    jingle = std::make_shared<AudioClip>("Jingle.ogg", 1.5);
  }
  // The URL is a global shared by the whole test program, so the default goes back for the tests
  // that follow.
  ~ConsoleFixture() override { Globals::SERVER_URL = std::string(Globals::kDefaultServerUrl); }

  // Builds the scene over the sheet and runs its start-up frame.
  PCAppManager& start(std::shared_ptr<Timecodes> sheet, double trackLength = 0) {
    // Zero or less means ten seconds more than the sheet's Duration().
    player->setTrackLength(trackLength > 0 ? trackLength : sheet->Duration() + 10.0);
    console = &buildConsoleScene(world, {sheet, state, player, jingle});
    world.advance(1.0 / 60.0);
    return *console;
  }
  PCAppManager& startAuthoredShow() {
    return start(Timecodes::fromFile(AssetStore::defaultRoot() / "show" / "cues.json"));
  }

  static std::shared_ptr<Timecodes> sheet(std::vector<std::pair<std::string, int>> cues) {
    auto result = std::make_shared<Timecodes>();
    for (auto& [status, seconds] : cues) {
      // The whole start goes into the seconds field, with hour and minute 0, so 600 stands for
      // 0:10:00. Names count from "cue 0".
      result->Timecode.push_back({"cue " + std::to_string(result->Timecode.size()), status, 0, 0, seconds});
    }
    return result;
  }

  void run(double seconds) { world.runFor(seconds); }

  std::vector<Sent> sentMatching(const std::string& prefix) const {
    std::vector<Sent> found;
    for (const auto& s : sent) {
      if (s.query.starts_with(prefix)) found.push_back(s);
    }
    return found;
  }
  std::string lastStatusWritten() const {
    auto writes = sentMatching("send_data&key=STATUS&value=");
    return writes.empty() ? "" : writes.back().query.substr(std::string("send_data&key=STATUS&value=").size());
  }

  // Declared first, so it is built before the members below and destroyed after them; the clock
  // lambdas read it.
  World world;
  std::shared_ptr<ScriptedTransport> transport;
  std::shared_ptr<SilentAudioPlayer> player;
  std::shared_ptr<ServerData> state;
  std::shared_ptr<AudioClip> jingle;
  PCAppManager* console = nullptr;
  std::vector<Sent> sent;
  std::string itemsBody = R"({"STATUS":"OK","ITEMS":[],"WAIT":"NO"})";
  std::string votesBody = R"({"STATUS":"OK","VOTES":{}})";
  std::string presenceBody = R"({"STATUS":"ERROR","ERROR":"unknown operation 'get_presence'"})";  // an older server
};

}  // namespace zv::test
