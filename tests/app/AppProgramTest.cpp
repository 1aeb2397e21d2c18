// The companion app program, headless, against the real show server on loopback.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <filesystem>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/push/MosquittoBroker.h"
#include "showserver/ChildProcess.h"
#include "showserver/RedisServer.h"
#include "support/PngSize.h"
#include "support/ProgramFixture.h"
#include "support/ProgramRun.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using showserver::testing::RedisServer;
using showserver::testing::ServerProcess;
using test::pngSize;

const std::string kInvestigationAlert = "alert \"ATTENZIONE\": SCANSIONA QR CODE PER TROVARE GLI INDIZI, FAI PRESTO!";

using AppRun = test::ProgramRun;

class AppProgramTest : public test::ProgramFixture {
 protected:
  // onLine sees each log line as it comes; true ends the run there (see runProgram).
  AppRun runApp(std::vector<std::string> args, const std::function<bool(const std::string&)>& onLine = {}) {
    // Goes in front of the test's own arguments, so that an option left without its value, as
    // "--run-for" in the refusal cases, stays last and really lacks one. Runs within one test
    // share this data folder.
    args.insert(args.begin(), {"--data", (fs::path(folder.path()) / "data").string()});
    // The counter gives each run its own error file, app-stderr-1.log and so on, so a later run in
    // the same test does not write over an earlier one.
    const std::string errors = (fs::path(folder.path()) / ("app-stderr-" + std::to_string(++runs) + ".log")).string();
    return test::runProgram(ZEVARINTE_APP_BIN, args, errors, onLine);
  }

  // The push and window tests build their own arguments instead, because they run without the time
  // scale.
  std::vector<std::string> headless(std::initializer_list<std::string> more) {
    std::vector<std::string> args{"--headless", "--server", server.url(), "--camera", "denied", "--time-scale", "4"};
    args.insert(args.end(), more);
    return args;
  }

  int runs = 0;
};

// Both ways a person (or a script) answers the alert lead to the camera.
TEST_F(AppProgramTest, AnInvestigationAnnouncedShowsTheAlertAndItsButtonOpensTheInvestigationScreen) {
  // The status answer comes over real loopback: leave it (real) time to arrive before the tap.
  std::ofstream(fs::path(folder.path()) / "tap.txt") << "# the alert's button, once it shows\n3 tap AlertButton\n";
  const std::vector<std::vector<std::string>> answers = {
      {"--ack-alerts", "--seed", "7"},
      {"--input", (fs::path(folder.path()) / "tap.txt").string()},
  };
  EXPECT_EQ(nlohmann::json::parse(ask("send_data&key=STATUS&value=INVESTIGATION2"))["STATUS"], "OK");
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer[0]);
    std::vector<std::string> args = headless({"--run-for", "8"});
    args.insert(args.end(), answer.begin(), answer.end());
    AppRun run = runApp(args);
    ASSERT_EQ(run.exitCode, 0) << run.all();
    const auto start = run.find("screen StartScreen");
    const auto vibrate = run.find("vibrate");
    const auto alert = run.find(kInvestigationAlert);
    const auto tap = run.find("tap AlertButton");
    const auto pressed = run.find("alert pressed \"OK\"");
    const auto investigation = run.find("screen InvestigationScreen");
    ASSERT_LT(investigation, run.lines.size()) << run.all();
    EXPECT_LT(start, vibrate);
    EXPECT_EQ(alert, vibrate + 1) << "the vibration comes just before the alert";
    EXPECT_LT(alert, tap);
    EXPECT_EQ(pressed, tap + 1);
    EXPECT_EQ(investigation, pressed + 1);
    EXPECT_EQ(run.find(kInvestigationAlert, alert + 1), run.lines.size()) << "the status was announced once";
  }
}

TEST_F(AppProgramTest, TheSimulatedVoterVotesThroughTheVoteModal) {
  ask("send_data&key=STATUS&value=VOTING1");
  // Long enough after the tap (1 to 5 s after the vote opens) for the vote to reach the server.
  AppRun run = runApp(headless({"--run-for", "12", "--voter", "second", "--seed", "3"}));
  ASSERT_EQ(run.exitCode, 0) << run.all();
  const auto opened = run.find("modal VotingModal opened");
  const auto tap = run.find("tap VoteOption1");
  ASSERT_LT(opened, run.lines.size()) << run.all();
  ASSERT_LT(tap, run.lines.size()) << run.all();
  EXPECT_LT(opened, tap);
  auto votes = nlohmann::json::parse(ask("get_votes&id=0"));
  EXPECT_EQ(votes["VOTES"]["voto1_rigoletto"], 1) << votes.dump();
  EXPECT_EQ(votes["VOTES"]["voto1_duca"], 0) << votes.dump();
}

// A phone killed and started again during the same vote: the vote modal opens on the choice
// made, with the bars, and nothing goes to the server; a new show (status NOT_STARTED) forgets it.
TEST_F(AppProgramTest, ARestartDuringAVoteShowsTheChoiceMadeAndSendsNothing) {
  const std::string log = (fs::path(folder.path()) / "verbose-server.log").string();
  ServerProcess verbose({"--memory", "--verbose"}, log);
  auto ask = [&](const std::string& q) { return nlohmann::json::parse(http.get(verbose.url() + "?" + q).body); };
  auto args = [&](std::initializer_list<std::string> more) {
    std::vector<std::string> all{"--headless", "--server", verbose.url(), "--camera", "denied", "--time-scale", "4"};
    all.insert(all.end(), more);
    return all;
  };
  auto votesSent = [&] {
    std::ifstream file(log);
    std::string line;
    int sent = 0;
    while (std::getline(file, line)) sent += line.find("increment_data") != std::string::npos;
    return sent;
  };
  ask("send_data&key=STATUS&value=VOTING1");
  AppRun first = runApp(args({"--run-for", "12", "--voter", "second", "--seed", "3"}));
  ASSERT_EQ(first.exitCode, 0) << first.all();
  ASSERT_TRUE(first.has("vote voto1_rigoletto")) << first.all();
  EXPECT_EQ(votesSent(), 1);

  AppRun again = runApp(args({"--run-for", "10", "--voter", "first", "--seed", "4"}));
  ASSERT_EQ(again.exitCode, 0) << again.all();
  EXPECT_TRUE(again.has("modal VotingModal opened")) << again.all();
  EXPECT_TRUE(again.has("vote voto1_rigoletto cast before, not sent again")) << again.all();
  EXPECT_EQ(again.findContaining("] vote voto1_duca"), again.lines.size()) << "the other option cannot be tapped";
  EXPECT_EQ(votesSent(), 1) << "the restarted phone sent no vote";
  EXPECT_EQ(ask("get_votes&id=0")["VOTES"], nlohmann::json({{"voto1_duca", 0}, {"voto1_rigoletto", 1}}));
  EXPECT_EQ(ask("get_presence")["PHONES"], 1) << "both runs were the same phone";

  // The operator resets while the phone runs, then opens the vote anew: the phone votes again.
  ask("send_data&key=STATUS&value=OK");
  std::thread operatorDesk;
  AppRun next = runApp(args({"--run-for", "14", "--voter", "first", "--seed", "5"}), [&](const std::string& line) {
    if (line.find("screen StartScreen") != std::string::npos && !operatorDesk.joinable()) {
      operatorDesk = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        ask("reset");
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        ask("send_data&key=STATUS&value=VOTING1");
      });
    }
    return false;
  });
  if (operatorDesk.joinable()) operatorDesk.join();
  ASSERT_EQ(next.exitCode, 0) << next.all();
  EXPECT_TRUE(next.has("vote voto1_duca")) << next.all();
  EXPECT_EQ(ask("get_votes&id=0")["VOTES"], nlohmann::json({{"voto1_duca", 1}, {"voto1_rigoletto", 0}}));
}

// The phone votes and is stopped; the server restarts on the same store; the phone starts again
// having lost the memory of its vote (stopped before it could note it, say) and votes again, for the
// other side: the server counts it once, on the journal as on Redis.
TEST_F(AppProgramTest, APhoneThatVotesAgainAfterARestartIsCountedOnceOnEveryStore) {
  RedisServer redis(folder);
  ASSERT_TRUE(redis.ready());
  const std::vector<std::vector<std::string>> stores{{"--data", (fs::path(folder.path()) / "journal").string()},
                                                     {"--redis", redis.url()}};
  const auto settings = fs::path(folder.path()) / "data" / "settings.json";
  auto forgetOwnVotes = [&] {
    if (!fs::exists(settings)) return;
    auto kept = nlohmann::json::parse(std::ifstream(settings));
    kept.erase("OWN_VOTES");
    std::ofstream(settings) << kept.dump();
  };
  for (const auto& store : stores) {
    SCOPED_TRACE(store[0]);
    auto show = std::make_unique<ServerProcess>(store, (fs::path(folder.path()) / "store-server.log").string());
    auto ask = [&](const std::string& q) { return nlohmann::json::parse(http.get(show->url() + "?" + q).body); };
    auto args = [&](std::initializer_list<std::string> more) {
      std::vector<std::string> all{"--headless", "--server", show->url(), "--camera", "denied", "--time-scale", "4"};
      all.insert(all.end(), more);
      return all;
    };
    ask("reset");
    ask("send_data&key=STATUS&value=VOTING1");
    forgetOwnVotes();
    AppRun first = runApp(args({"--run-for", "12", "--voter", "second", "--seed", "3"}),
                          [](const std::string& line) { return line.find("vote voto1_rigoletto counted") != std::string::npos; });
    ASSERT_TRUE(first.has("vote voto1_rigoletto counted")) << first.all();

    show.reset();  // the journal is held by one server at a time
    show = std::make_unique<ServerProcess>(store, (fs::path(folder.path()) / "store-server.log").string());
    forgetOwnVotes();
    AppRun again = runApp(args({"--run-for", "12", "--voter", "first", "--seed", "4"}),
                          [](const std::string& line) { return line.find("vote voto1_duca counted") != std::string::npos; });
    ASSERT_TRUE(again.has("vote voto1_duca")) << again.all();
    EXPECT_EQ(ask("get_votes&id=0")["VOTES"], nlohmann::json({{"voto1_duca", 0}, {"voto1_rigoletto", 1}}));
    EXPECT_EQ(ask("get_presence")["VOTED"]["0"], 1);
  }
}

TEST_F(AppProgramTest, TheBackKeyQuitsBeforeTheRunIsOver) {
  std::ofstream(fs::path(folder.path()) / "back.txt") << "0.5 back\n";
  // The 30 is only an upper limit; the key at 0.5 should end the run long before it.
  AppRun run = runApp(headless({"--run-for", "30", "--input", (fs::path(folder.path()) / "back.txt").string()}));
  EXPECT_EQ(run.exitCode, 0) << run.all();
  ASSERT_TRUE(run.has("back key: the app quits")) << run.all();
  // A result of 0 from find means the line begins with this text, which pins the time stamp to
  // 0.5.
  EXPECT_TRUE(run.lines[run.find("back key: the app quits")].find("[    0.5") == 0) << run.all();
}

// A notification sent while the app runs shows as the in-app alert.
TEST_F(AppProgramTest, APushNotificationShowsAsTheAlert) {
  test::MosquittoBroker broker(folder.path(), showserver::testing::freePort());
  ASSERT_TRUE(broker.start());
  test::TestPublisher publisher(broker.port());
  ASSERT_TRUE(publisher.connected());
  // A line break in the message stays inside its one log line.
  const std::string notice = R"({"title": "Novità", "message": "Il secondo atto\nsta per cominciare"})";
  // The app says it listens once it has asked for the topic; the broker may take the first
  // message before that request, so the sender repeats until the app shows it.
  std::mutex mutex;
  // The topic is written by the line callback and read by the sender thread, so both take the
  // mutex. The two flags are atomic because the loop condition reads them without it.
  std::string topic;
  std::atomic<bool> received{false}, done{false};
  // At 300 ms a round, 100 rounds last about 30 s, half of the run's limit of 60. Each round sends
  // a malformed message ahead of the good one, so the run covers both the dropping and the alert.
  // The pause comes before the lock, so the callback is not kept waiting through it.
  std::thread sender([&] {
    for (int i = 0; i < 100 && !received && !done; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      std::lock_guard lock(mutex);
      if (topic.empty()) continue;
      publisher.publish(topic, "not json");
      publisher.publish(topic, notice);
    }
  });
  // On the real clock, ended as soon as the alert shows: the broker and the network are real time.
  AppRun run = runApp({"--headless", "--server", server.url(), "--camera", "denied", "--run-for", "60", "--push",
                       broker.url()},
                      [&](const std::string& line) {
    // The topic is whatever follows this text up to the end of the line; until it is known the
    // sender publishes nothing.
    const std::string listening = ", listening on ";
    if (const auto at = line.find(listening); at != std::string::npos) {
      std::lock_guard lock(mutex);
      topic = line.substr(at + listening.size());
    }
    // The push line only stops the sender. The run goes on until the alert line, which comes after
    // it.
    if (line.find("push \"Novità\"") != std::string::npos) received = true;
    return line.find("alert \"Novità\"") != std::string::npos;
  });
  // Stops the sender when the app ended without showing the notice. The join must come before the
  // first ASSERT, which returns from the test on failure: destroying a thread that is still
  // joinable terminates the program.
  done = true;
  sender.join();
  ASSERT_EQ(run.exitCode, 0) << run.all();
  // In the raw string above, \n is a JSON escape that becomes a real line break when parsed. The
  // log writes it as a backslash and an n, which the doubled backslash matches here.
  const auto push = run.find("push \"Novità\": Il secondo atto\\nsta per cominciare");
  ASSERT_LT(push, run.lines.size()) << run.all();
  EXPECT_EQ(run.find("alert \"Novità\": Il secondo atto\\nsta per cominciare"), push + 1);
  EXPECT_TRUE(run.all().find("dropped a malformed notification") != std::string::npos) << run.all();
  EXPECT_TRUE(run.all().find("listening on zevarinte/") != std::string::npos);
}

// A flood of a thousand notifications during a vote: the alerts wait for the vote (no tap meant
// for it lands on an alert), at most a few of them queue, and the vote is counted.
TEST_F(AppProgramTest, APushFloodNeitherBlocksTheVoteNorQueuesAThousandAlerts) {
  test::MosquittoBroker broker(folder.path(), showserver::testing::freePort());
  ASSERT_TRUE(broker.start());
  test::TestPublisher publisher(broker.port());
  ASSERT_TRUE(publisher.connected());
  ask("send_data&key=STATUS&value=VOTING1");
  std::string topic;
  bool flooded = false;
  bool counted = false;
  bool lastArrived = false;
  AppRun run = runApp({"--headless", "--server", server.url(), "--camera", "denied", "--run-for", "60", "--push",
                       broker.url(), "--voter", "first", "--ack-alerts", "--seed", "9"},
                      [&](const std::string& line) {
    const std::string listening = ", listening on ";
    if (const auto at = line.find(listening); at != std::string::npos && !flooded) {
      topic = line.substr(at + listening.size());
      for (int i = 0; i < 1000; ++i) {
        publisher.publish(topic, R"({"title": "Avviso )" + std::to_string(i) + R"(", "message": "Novità in sala"})");
      }
      flooded = true;
    }
    if (line.find("vote voto1_duca counted") != std::string::npos) counted = true;
    if (line.find("push \"Avviso 999\"") != std::string::npos) lastArrived = true;
    // The flood may still be arriving when the vote is counted on a busy machine: wait for both.
    return counted && lastArrived;
  });
  ASSERT_EQ(run.exitCode, 0) << run.all();
  ASSERT_TRUE(flooded) << run.all();
  ASSERT_TRUE(run.has("vote voto1_duca counted")) << run.all();
  const auto shown = std::count_if(run.lines.begin(), run.lines.end(), [](const std::string& line) {
    return line.find("] alert \"Avviso") != std::string::npos && line.find("\": Novità in sala") != std::string::npos;
  });
  EXPECT_LE(shown, 1) << "at most one shown before the vote opened, none over it";
  // Messages published before the subscription took hold are gone (MQTT keeps none for a topic
  // nobody listened to yet); of those that came, all but the shown one and three waiting are dropped.
  const auto received = run.countContaining("] push \"Avviso");
  EXPECT_GE(received, 500u) << "a flood reached the phone";
  EXPECT_GE(run.countContaining("dropped: more than 3 alerts waiting") + 4, received) << "the flood does not queue";
  EXPECT_EQ(nlohmann::json::parse(ask("get_votes&id=0"))["VOTES"]["voto1_duca"], 1);
}

// The run lasts 2 s, so the shot at 1 is taken and the one at 9 is not. The missed one leaves no
// file and a warning, but the exit code stays 0.
TEST_F(AppProgramTest, ScreenshotsAreOfTheWholeScreenAtTheirTimes) {
  const auto first = fs::path(folder.path()) / "first.png";
  const auto late = fs::path(folder.path()) / "late.png";
  AppRun run = runApp(headless({"--run-for", "2", "--screenshot-at", "1:" + first.string(), "--screenshot-at",
                             "9:" + late.string()}));
  EXPECT_EQ(run.exitCode, 0) << run.all();
  EXPECT_EQ(pngSize(first), std::make_pair(1080u, 1920u));
  ASSERT_TRUE(run.has("screenshot " + first.string())) << run.all();
  EXPECT_TRUE(run.lines[run.find("screenshot " + first.string())].find("[    1.0") == 0) << run.all();
  EXPECT_FALSE(fs::exists(late));
  EXPECT_TRUE(run.has("warning: Screenshot " + late.string() + " not taken: the run ended before its time"));
}

// The window path (SDL's offscreen video driver stands in for a display): opens, runs, stops.
TEST_F(AppProgramTest, AWindowRunStartsAndStops) {
  const auto shot = fs::path(folder.path()) / "window.png";
  // Leaving out --headless is what takes the window path.
  AppRun run = runApp({"--server", server.url(), "--camera", "denied", "--window", "360x640", "--run-for", "1.5",
                       "--screenshot-at", "1:" + shot.string()});
  EXPECT_EQ(run.exitCode, 0) << run.all();
  EXPECT_TRUE(run.has("screen StartScreen")) << run.all();
  EXPECT_EQ(pngSize(shot), std::make_pair(1080u, 1920u)) << "a screenshot is of the whole screen, not the window";
}

TEST_F(AppProgramTest, BadOptionsAreRefusedWithTheReason) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--window", "big"}, "--window needs WIDTHxHEIGHT"},
      {{"--window", "540x20"}, "--window height"},
      {{"--fps", "0"}, "--fps needs a whole number from 1 to 240"},
      {{"--time-scale", "-1"}, "--time-scale needs a number"},
      {{"--frame-time", "0"}, "--frame-time needs a number above 0"},
      {{"--screenshot-at", "shot.png"}, "--screenshot-at needs T:FILE"},
      {{"--voter", "maybe"}, "--voter needs first, second, random or none, not \"maybe\""},
      {{"--fps=30x"}, "--fps needs a whole number from 1 to 240, not \"30x\""},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--seed", "-3"}, "--seed needs a whole number"},
      {{"--camera", "webcam"}, "camera source \"webcam\""},
      {{"--push", "http://broker"}, "mqtt://"},
      {{"--server", "ftp://x/"}, "--server"},
      {{"--input", "/nonexistent/input.txt"}, "cannot be read"},
      {{"--run-for"}, "--run-for needs a value"},
      {{"--frobnicate"}, "unknown argument \"--frobnicate\""},
  };
  ::setenv("ZEVARINTE_SERVER_URL", "ftp://show/server/index.php", 1);
  AppRun badEnvironment = runApp({"--headless", "--run-for", "1"});
  AppRun overridden = runApp({"--headless", "--run-for", "0", "--server", server.url()});
  ::unsetenv("ZEVARINTE_SERVER_URL");
  EXPECT_EQ(badEnvironment.exitCode, 2) << badEnvironment.all();
  EXPECT_NE(badEnvironment.errors.find("$ZEVARINTE_SERVER_URL: "), std::string::npos) << badEnvironment.errors;
  EXPECT_EQ(overridden.exitCode, 0) << "--server wins over the environment\n" << overridden.all();
  std::ofstream(fs::path(folder.path()) / "bad-input.txt") << "1 tap\n";
  AppRun badScript = runApp({"--headless", "--input", (fs::path(folder.path()) / "bad-input.txt").string()});
  EXPECT_EQ(badScript.exitCode, 2);
  EXPECT_NE(badScript.errors.find("bad-input.txt:1: tap needs an object name or X Y"), std::string::npos)
      << badScript.errors;
  for (const auto& [args, reason] : cases) {
    SCOPED_TRACE(args[0]);
    std::vector<std::string> full{"--headless", "--run-for", "1"};
    full.insert(full.end(), args.begin(), args.end());
    AppRun run = runApp(full);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.errors.find(reason), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("usage: zevarinte-app"), std::string::npos);
  }
}

}  // namespace
}  // namespace zv
