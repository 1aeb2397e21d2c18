// The console program in its headless mode against the real show server on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "showserver/ChildProcess.h"
#include "showserver/HttpClient.h"

namespace zv {
namespace {

using showserver::testing::ChildProcess;
using showserver::testing::HttpClient;
using showserver::testing::ServerProcess;

struct Run {
  std::vector<std::string> lines;
  std::optional<int> exitCode;

  bool has(const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  // Index of the first line with text, or lines.size().
  std::size_t find(const std::string& text, std::size_t from = 0) const {
    for (std::size_t i = from; i < lines.size(); ++i) {
      if (lines[i].find(text) != std::string::npos) return i;
    }
    return lines.size();
  }
};

Run runConsole(const std::vector<std::string>& args) {
  ChildProcess console(ZEVARINTE_CONSOLE_BIN, args, "console-e2e.log");
  Run run;
  while (auto line = console.readLine(std::chrono::seconds(30))) run.lines.push_back(*line);
  run.exitCode = console.wait();
  return run;
}

std::string query(HttpClient& http, const std::string& url, const std::string& q) {
  auto reply = http.get(url + "?" + q);
  EXPECT_FALSE(reply.transportError) << q;
  return reply.body;
}

TEST(ConsoleEndToEnd, TheFirstVoteEndsAndTheShowTakesTheWinningBranch) {
  ServerProcess server({"--memory"}, "console-e2e-server.log");
  HttpClient http;
  for (const char* key : {"voto1_duca", "voto1_duca", "voto1_duca", "voto1_rigoletto"}) {
    query(http, server.url(), std::string("increment_data&key=") + key);
  }

  // Five seconds before the first vote ends, for ten console seconds: at four times real time, and
  // as fast as it goes (where a few milliseconds of the server are seconds of the console).
  for (const char* scale : {"4", "0"}) {
    SCOPED_TRACE(std::string("time scale ") + scale);
    auto run = runConsole({"--headless", "--server", server.url(), "--seek", "1255", "--play", "--time-scale", scale,
                           "--run-for", "10"});
    ASSERT_EQ(run.exitCode, 0);
    const auto vote = run.find("Status written: VOTING1");
    const auto jump = run.find("Branch jump to FirstBranchDuca at 3353.50 s (VOTING1 ended, Duca 3, Rigoletto 1, counts asked at its end)");
    ASSERT_LT(vote, run.lines.size());
    ASSERT_LT(jump, run.lines.size()) << "no jump; last line: " << run.lines.back();
    EXPECT_LT(vote, jump);
    // The status at the new position goes out at once: the last half second of the "OK" cue that
    // ends the other side, then the Duca side's first cue.
    ASSERT_LT(jump + 1, run.lines.size());
    EXPECT_NE(run.lines[jump + 1].find("Status written: OK"), std::string::npos) << run.lines[jump + 1];
    EXPECT_LT(run.find("Status written: IN_PROGRESS", jump), run.lines.size());
    EXPECT_FALSE(run.has("Request Error"));
    EXPECT_FALSE(run.has("No counts answer"));
  }

  auto status = nlohmann::json::parse(query(http, server.url(), "get_value&key=STATUS"));
  EXPECT_EQ(status["STATUS"], "OK");
  EXPECT_EQ(status["VALUE"], "IN_PROGRESS");
}

// The flag as a jingle leaves it when the console is closed in the middle of it.
TEST(ConsoleEndToEnd, ClosingTheConsoleClearsTheWaitFlag) {
  ServerProcess server({"--memory"}, "console-e2e-server.log");
  HttpClient http;
  query(http, server.url(), "set_wait_yes");
  ASSERT_EQ(nlohmann::json::parse(query(http, server.url(), "get_value_hash&key=ITEMS_COLLECTED"))["WAIT"], "YES");
  auto run = runConsole({"--headless", "--server", server.url(), "--time-scale", "0", "--run-for", "0"});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.has("Wait flag cleared: the console is closing"));
  EXPECT_EQ(nlohmann::json::parse(query(http, server.url(), "get_value_hash&key=ITEMS_COLLECTED"))["WAIT"], "NO");
}

// A server that takes connections and never answers: a loopback socket nobody accepts on.
TEST(ConsoleEndToEnd, AHungServerIsToldOfWithinSeconds) {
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
  const auto error = run.find("Request Error");
  ASSERT_LT(error, run.lines.size());
  EXPECT_EQ(run.lines[error].rfind("[0:00:02]", 0), 0u) << run.lines[error];
  EXPECT_NE(run.lines[error].find("Request Error: no answer within 2.00 s"), std::string::npos) << run.lines[error];
}

TEST(ConsoleEndToEnd, AnUnreachableServerLeavesTheConsoleRunning) {
  const int port = showserver::testing::freePort();
  auto run = runConsole({"--headless", "--server", "http://127.0.0.1:" + std::to_string(port) + "/server/index.php",
                         "--time-scale", "0", "--run-for", "3"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.has("Request Error"));
  EXPECT_TRUE(run.has("Status written: OK"));
}

TEST(ConsoleEndToEnd, CheckCuesPassesTheAuthoredSheetAndFailsABrokenOne) {
  auto good = runConsole({"--check-cues", ZEVARINTE_ASSET_DIR "/show/cues.json"});
  EXPECT_EQ(good.exitCode, 0);
  EXPECT_TRUE(good.has("0 error(s)"));

  const auto broken = std::filesystem::temp_directory_path() / ("zv-broken-cues-" + std::to_string(getpid()) + ".json");
  std::ofstream(broken) << R"({"Timecode":[
    {"MarkerName":"Apertura","ServerStatus":"IN_PROGRESS","Hour":0,"Minute":0,"Second":0},
    {"MarkerName":"Voto","ServerStatus":"VOTING1","Hour":0,"Minute":1,"Second":0},
    {"MarkerName":"Dopo","ServerStatus":"in_progress","Hour":0,"Minute":2,"Second":0},
    {"MarkerName":"Fine","ServerStatus":"OK","Hour":0,"Minute":3,"Second":0}]})";
  auto bad = runConsole({"--check-cues", broken.string()});
  std::filesystem::remove(broken);
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_TRUE(bad.has("error: entry 2 \"Voto\" (0:01:00, VOTING1): the vote is followed by \"in_progress\""));
  EXPECT_TRUE(bad.has("error: entry 3 \"Dopo\" (0:02:00, in_progress): \"in_progress\" is not a show status"));
  EXPECT_TRUE(bad.has("branch FirstBranchRigoletto at 1299.01 s (0:21:39) falls into no cue"));

  auto empty = runConsole({"--check-cues", "/nonexistent/cues.json"});
  EXPECT_EQ(empty.exitCode, 1);
  EXPECT_TRUE(empty.has("cannot be opened"));
}

TEST(ConsoleEndToEnd, BadArgumentsAreRefusedWithUsage) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--seek", "soon"},
                                               std::vector<std::string>{"--headless", "--server", "ftp://x/"},
                                               std::vector<std::string>{"--frobnicate"}}) {
    EXPECT_EQ(runConsole(args).exitCode, 2) << args[0];
  }
}

}  // namespace
}  // namespace zv
