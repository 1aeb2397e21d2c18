// The console program in its headless mode against the real show server on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "showserver/ChildProcess.h"
#include "support/ProgramFixture.h"
#include "support/ProgramRun.h"

namespace zv {
namespace {

using ConsoleEndToEnd = test::ProgramFixture;

test::ProgramRun runConsole(const std::vector<std::string>& args) {
  return test::runProgram(ZEVARINTE_CONSOLE_BIN, args, "console-e2e.log");
}

TEST_F(ConsoleEndToEnd, TheFirstVoteEndsAndTheShowTakesTheWinningBranch) {
  for (const char* key : {"voto1_duca", "voto1_duca", "voto1_duca", "voto1_rigoletto"}) {
    ask(std::string("increment_data&key=") + key);
  }

  // Five seconds before the first vote ends: at four times real time, and as fast as it goes,
  // where the counts' answer takes any number of console seconds (the decision waits for it).
  // So the run is not bounded in console time: it is stopped once the status after the jump is
  // out, or after a minute of real time, which only a broken console takes.
  const std::string jumped =
      "Branch jump to FirstBranchDuca at 3353.50 s (VOTING1 ended, Duca 3, Rigoletto 1, counts asked at its end)";
  for (const char* scale : {"4", "0"}) {
    SCOPED_TRACE(std::string("time scale ") + scale);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    bool jumpSeen = false;
    auto run = test::runProgram(ZEVARINTE_CONSOLE_BIN,
                                {"--headless", "--server", server.url(), "--seek", "1255", "--play", "--time-scale", scale},
                                "console-e2e.log", [&](const std::string& line) {
                                  jumpSeen = jumpSeen || line.ends_with(jumped);
                                  return (jumpSeen && line.ends_with("Status written: IN_PROGRESS")) ||
                                         std::chrono::steady_clock::now() > giveUp;
                                });
    ASSERT_EQ(run.exitCode, 0);
    const auto vote = run.find("Status written: VOTING1");
    const auto jump = run.find(jumped);
    ASSERT_LT(vote, run.lines.size());
    ASSERT_LT(jump, run.lines.size()) << "no jump; last line: " << run.lines.back();
    EXPECT_LT(vote, jump);
    // The status at the new position goes out at once: the last half second of the "OK" cue that
    // ends the other side, then the Duca side's first cue.
    ASSERT_LT(jump + 1, run.lines.size());
    EXPECT_NE(run.lines[jump + 1].find("Status written: OK"), std::string::npos) << run.lines[jump + 1];
    EXPECT_LT(run.find("Status written: IN_PROGRESS", jump), run.lines.size());
    EXPECT_FALSE(run.contains("Request Error"));
    EXPECT_FALSE(run.contains("No counts answer"));
  }

  auto status = nlohmann::json::parse(ask("get_value&key=STATUS"));
  EXPECT_EQ(status["STATUS"], "OK");
  EXPECT_EQ(status["VALUE"], "IN_PROGRESS");
}

// The flag as a jingle leaves it when the console is closed in the middle of it.
TEST_F(ConsoleEndToEnd, ClosingTheConsoleClearsTheWaitFlag) {
  ask("set_wait_yes");
  ASSERT_EQ(nlohmann::json::parse(ask("get_value_hash&key=ITEMS_COLLECTED"))["WAIT"], "YES");
  auto run = runConsole({"--headless", "--server", server.url(), "--time-scale", "0", "--run-for", "0"});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.contains("Wait flag cleared: the console is closing"));
  EXPECT_EQ(nlohmann::json::parse(ask("get_value_hash&key=ITEMS_COLLECTED"))["WAIT"], "NO");
}

// A server that takes connections and never answers: a loopback socket nobody accepts on.
TEST_F(ConsoleEndToEnd, AHungServerIsToldOfWithinSeconds) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 64), 0);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/server/index.php";
  auto run = runConsole({"--headless", "--server", url, "--run-for", "4"});
  ::close(listener);
  EXPECT_EQ(run.exitCode, 0);
  // Lines are stamped with the console's clock: the first poll, at 0:00:00, gives up at 0:00:02,
  // on the console's own limit (the transfer's own, half a second later, would say no more than
  // "Request Error").
  const auto error = run.findContaining("Request Error");
  ASSERT_LT(error, run.lines.size());
  EXPECT_EQ(run.lines[error].rfind("[0:00:02]", 0), 0u) << run.lines[error];
  EXPECT_NE(run.lines[error].find("Request Error: no answer within 2.00 s"), std::string::npos) << run.lines[error];
}

TEST_F(ConsoleEndToEnd, AnUnreachableServerLeavesTheConsoleRunning) {
  const int port = showserver::testing::freePort();
  auto run = runConsole({"--headless", "--server", "http://127.0.0.1:" + std::to_string(port) + "/server/index.php",
                         "--time-scale", "0", "--run-for", "3"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.contains("Request Error"));
  EXPECT_TRUE(run.contains("Status written: OK"));
}

TEST_F(ConsoleEndToEnd, CheckCuesPassesTheAuthoredSheetAndFailsABrokenOne) {
  auto good = runConsole({"--check-cues", ZEVARINTE_ASSET_DIR "/show/cues.json"});
  EXPECT_EQ(good.exitCode, 0);
  EXPECT_TRUE(good.contains("0 error(s)"));

  const auto broken = std::filesystem::temp_directory_path() / ("zv-broken-cues-" + std::to_string(getpid()) + ".json");
  std::ofstream(broken) << R"({"Timecode":[
    {"MarkerName":"Apertura","ServerStatus":"IN_PROGRESS","Hour":0,"Minute":0,"Second":0},
    {"MarkerName":"Voto","ServerStatus":"VOTING1","Hour":0,"Minute":1,"Second":0},
    {"MarkerName":"Dopo","ServerStatus":"in_progress","Hour":0,"Minute":2,"Second":0},
    {"MarkerName":"Fine","ServerStatus":"OK","Hour":0,"Minute":3,"Second":0}]})";
  auto bad = runConsole({"--check-cues", broken.string()});
  std::filesystem::remove(broken);
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_TRUE(bad.contains("error: entry 2 \"Voto\" (0:01:00, VOTING1): the vote is followed by \"in_progress\""));
  EXPECT_TRUE(bad.contains("error: entry 3 \"Dopo\" (0:02:00, in_progress): \"in_progress\" is not a show status"));
  EXPECT_TRUE(bad.contains("branch FirstBranchRigoletto at 1299.01 s (0:21:39) falls into no cue"));

  auto empty = runConsole({"--check-cues", "/nonexistent/cues.json"});
  EXPECT_EQ(empty.exitCode, 1);
  EXPECT_TRUE(empty.contains("cannot be opened"));
}

TEST_F(ConsoleEndToEnd, BadArgumentsAreRefusedWithUsage) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--seek", "soon"},
                                               std::vector<std::string>{"--headless", "--server", "ftp://x/"},
                                               std::vector<std::string>{"--frobnicate"}}) {
    EXPECT_EQ(runConsole(args).exitCode, 2) << args[0];
  }
}

}  // namespace
}  // namespace zv
