// Many light phones in one zevarinte-app process, against the real show server on loopback.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/ClockLink.h"
#include "showserver/ChildProcess.h"
#include "showserver/HttpClient.h"
#include "support/ProgramRun.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using showserver::testing::ChildProcess;
using showserver::testing::ServerProcess;
using showserver::testing::TempFolder;

// gtest builds the fixture anew for each test, so each test has its own folder and its own server
// process, and votes from one do not show up in another's count.
class LightPhonesProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { test::useHeadlessSdl(); }

  // Writes one JSON array of arguments per line, one line per phone. Phone 0 gets seed 40 and
  // folder phone-0, phone 1 seed 41 and phone-1, so their choices and settings stay apart. All run
  // at 10 frames a second, which the clock test counts on. The stream closes on return, so the
  // list is complete before a program reads it.
  fs::path phoneList(int phones) {
    const fs::path list = fs::path(folder.path()) / "phones.txt";
    std::ofstream out(list);
    for (int k = 0; k < phones; ++k) {
      out << nlohmann::json(std::vector<std::string>{"--seed", std::to_string(40 + k), "--data", dataOf(k).string(),
                                                     "--camera", "denied", "--voter", "random", "--fps", "10"})
                 .dump()
          << "\n";
    }
    return list;
  }
  fs::path dataOf(int k) const { return fs::path(folder.path()) / ("phone-" + std::to_string(k)); }
  std::string query(const std::string& q) { return http.get(server.url() + "?" + q).body; }

  TempFolder folder;
  ServerProcess server{{"--memory"}, "light-phones-server.log"};
  showserver::testing::HttpClient http;
};

// Each phone is a whole app of its own: it polls, sees the vote, votes once with its own choice
// and keeps its own settings; the log says which phone wrote each line.
TEST_F(LightPhonesProgramTest, EachPhoneVotesOnceOnItsOwnAndKeepsItsOwnSettings) {
  // Keep this below ten: the pattern for vote lines reads a single digit as the phone's number.
  constexpr int kPhones = 3;
  // Voting is opened before the phones start, so each finds an open vote on its first contact.
  query("send_data&key=STATUS&value=VOTING1");
  auto run = test::runProgram(ZEVARINTE_APP_BIN,
                              {"--server", server.url(), "--light-phones", phoneList(kPhones).string(), "--time-scale",
                               "4", "--run-for", "9"},
                              (fs::path(folder.path()) / "light-stderr.log").string());
  ASSERT_EQ(run.exitCode, 0) << run.all();
  // Matches a whole line such as "#2 [   1.300] vote voto1_duca", giving phone 2 and its choice.
  const std::regex vote(R"re(#(\d) \[\s*[0-9.]+\] vote (voto1_\w+))re");
  std::vector<int> votes(kPhones, 0);
  long long duca = 0, rigoletto = 0;
  for (const auto& line : run.lines) {
    std::smatch m;
    if (!std::regex_match(line, m, vote)) continue;
    ++votes[static_cast<std::size_t>(std::stoi(m[1]))];
    (m[2] == "voto1_duca" ? duca : rigoletto) += 1;
  }
  EXPECT_EQ(votes, std::vector<int>(kPhones, 1)) << run.all();
  // The phones choose at random, so no split is fixed in advance. The server's counts must equal
  // those read from the log: two lines for duca and one for rigoletto mean 2 and 1 here.
  const auto counts = nlohmann::json::parse(query("get_votes&id=0"))["VOTES"];
  EXPECT_EQ(counts["voto1_duca"].get<long long>(), duca);
  EXPECT_EQ(counts["voto1_rigoletto"].get<long long>(), rigoletto);
  for (int k = 0; k < kPhones; ++k) {
    EXPECT_EQ(run.count("The app stops"), static_cast<std::size_t>(kPhones));
    // findContaining gives an index, which is below the number of lines only when the text was
    // found.
    EXPECT_TRUE(run.findContaining("#" + std::to_string(k) + " [") < run.lines.size());
    EXPECT_TRUE(fs::exists(dataOf(k))) << "phone " << k << " has no data folder of its own";
  }
}

// Reads 1.9 from "#1 [   1.900] vote". A line without a stamp gives -1, which passes the upper
// limit checked below.
double stamp(const std::string& line) {
  static const std::regex stamped(R"re(#\d+ \[\s*([0-9.]+)\].*)re");
  std::smatch m;
  return std::regex_match(line, m, stamped) ? std::stod(m[1]) : -1;
}

// On the console's clock: the phones wait for it to start, never run past it, and say in their
// slot how far they are, so that the console can wait for them in turn.
TEST_F(LightPhonesProgramTest, PhonesNeverRunPastTheLeadersClock) {
  const fs::path file = fs::path(folder.path()) / "clock.link";
  // Two slots: 0 is the leader, played by this test, and 1 is the host process, named by the ":1"
  // after the file. The link is created before the host starts so that the host finds it.
  auto link = ClockLink::create(file, 2);
  ChildProcess host(ZEVARINTE_APP_BIN,
                    {"--server", server.url(), "--light-phones", phoneList(2).string(), "--follow-clock", file.string() + ":1"},
                    (fs::path(folder.path()) / "follow-stderr.log").string());
  // Looks every 10 ms, up to 500 times, so it gives up after about five seconds and returns the
  // last time read, or -1 for an empty slot. The caller's comparison then fails instead of
  // hanging.
  auto waitForSlot = [&](double at) {
    for (int i = 0; i < 500; ++i) {
      if (auto time = link->read(1); time && *time >= at - 1e-6) return *time;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return link->read(1).value_or(-1);
  };
  EXPECT_EQ(waitForSlot(0.0), 0.0) << "started, and waiting for the leader";
  // Time for phones that do not wait to run ahead and be caught.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(link->read(1), 0.0) << "ran before the leader started";
  // Frames last 0.1 s at 10 a second. The one ending at 2.0 fits under 2.05, the next would end at
  // 2.1 and must not run, so the slot stops at 2.0.
  link->publish(0, 2.05);
  EXPECT_NEAR(waitForSlot(2.0), 2.0, 1e-6);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_NEAR(*link->read(1), 2.0, 1e-6) << "a frame that ends past the leader's time ran";
  // SIGTERM must end the host in order: exit code 0 and a stop line from each of its two phones.
  host.signal(SIGTERM);
  std::vector<std::string> lines;
  while (auto line = host.readLine(std::chrono::seconds(10))) lines.push_back(*line);
  EXPECT_EQ(host.wait(), 0);
  std::size_t stops = 0;
  for (const auto& line : lines) {
    EXPECT_LE(stamp(line), 2.05) << line;
    if (line.find("The app stops") != std::string::npos) ++stops;
  }
  EXPECT_EQ(stops, 2u);
}

TEST_F(LightPhonesProgramTest, ABadPhoneLineIsRefusedNamingIt) {
  const fs::path list = fs::path(folder.path()) / "bad.txt";
  // The first line is valid, so the error has to name the second, counting from 1. The temporary
  // stream closes at the end of this statement, before the program opens the file.
  std::ofstream(list) << R"(["--seed", "1"])" << "\n" << R"(["--voter", "sometimes"])" << "\n";
  auto run = test::runProgram(ZEVARINTE_APP_BIN, {"--server", server.url(), "--light-phones", list.string()},
                              (fs::path(folder.path()) / "bad-stderr.log").string());
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.errors.find("line 2: --voter"), std::string::npos) << run.errors;
}

}  // namespace
}  // namespace zv
