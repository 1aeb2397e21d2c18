// The rehearsal as an operator runs it: the real server, console (and phones, once built).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "showserver/ChildProcess.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using showserver::testing::ChildProcess;
using showserver::testing::TempFolder;

// An empty exitCode equals no expected code, so a program that gives none fails the comparison in
// the tests.
struct Run {
  std::string output;
  std::optional<int> exitCode;
};

// Puts the subcommand in front of the arguments, collects output until readLine has no more to
// give, and then waits for the exit. The 120 seconds are passed for each line and do not limit the
// run as a whole.
Run rehearse(const std::vector<std::string>& args, const std::string& log) {
  std::vector<std::string> all{"rehearse"};
  all.insert(all.end(), args.begin(), args.end());
  ChildProcess program(ZEVARINTE_BIN, all, log);
  Run run;
  while (auto line = program.readLine(std::chrono::seconds(120))) run.output += *line + "\n";
  run.exitCode = program.wait(std::chrono::seconds(30));
  return run;
}

nlohmann::json readJson(const fs::path& file) {
  std::ifstream in(file);
  // With exceptions turned off, a missing or broken file gives a discarded value instead of a
  // throw. That value is not an object, which is what expectConsistent looks at first.
  return nlohmann::json::parse(in, nullptr, false);
}

// The test for an object comes before any lookup by key, since a lookup in a constant value needs
// an object that has the key. The run's output goes with the failures, as it tells more than the
// report. An ASSERT ends this helper alone, and the calling test goes on.
void expectConsistent(const nlohmann::json& report, const Run& run) {
  ASSERT_TRUE(report.is_object()) << run.output;
  EXPECT_TRUE(report["consistent"].get<bool>()) << run.output;
  EXPECT_TRUE(report["showEnded"].get<bool>()) << run.output;
  for (const auto& check : report["checks"]) EXPECT_TRUE(check["ok"].get<bool>()) << check.dump();
  // The three votes ran, each with its jump.
  ASSERT_EQ(report["votes"].size(), 3u) << run.output;
  // A vote without a jump would not have a string here.
  for (const auto& vote : report["votes"]) EXPECT_TRUE(vote["jump"].is_string()) << vote.dump();
}

std::size_t votesSent(const nlohmann::json& report) {
  std::size_t votes = 0;
  for (const auto& [key, n] : report["votesSent"].items()) votes += n.get<std::size_t>();
  return votes;
}

struct RehearsalProgram : ::testing::Test {
  TempFolder folder;
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
};

TEST_F(RehearsalProgram, AShowWithoutPhonesTiesEveryVoteAndGoesTheRigolettoWay) {
  const auto file = fs::path(folder.path()) / "report.json";
  // With no phones every vote stands at 0 to 0, and a tie goes to Rigoletto, so the winner is
  // known in advance for all three.
  auto run = rehearse({"--phones", "0", "--time-scale", "200", "--report", file.string()}, "rehearse-0.log");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const auto report = readJson(file);
  expectConsistent(report, run);
  for (const auto& vote : report["votes"]) {
    EXPECT_EQ(vote["winner"], "Rigoletto");
    EXPECT_NE(vote["jump"].get<std::string>().find("Rigoletto"), std::string::npos) << vote.dump();
  }
  EXPECT_NE(run.output.find("CONSISTENT"), std::string::npos);
  // Nobody was there to report a clue, so the server's set has to stay empty.
  EXPECT_TRUE(report["clues"]["serverSet"].empty());
}

// The house screen beside the show: it follows the console's statuses on its own and reveals
// each vote as the console plays it (no phones: every vote a tie, so Rigoletto's).
TEST_F(RehearsalProgram, TheHouseScreenRunsBesideTheShowAndKeepsEveryPanelsPicture) {
  const auto file = fs::path(folder.path()) / "report.json";
  const auto kept = fs::path(folder.path()) / "kept";
  auto run = rehearse({"--phones", "0", "--time-scale", "200", "--house", "--keep", kept.string(), "--report", file.string()},
                      "rehearse-house.log");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const auto report = readJson(file);
  expectConsistent(report, run);
  EXPECT_NE(run.output.find("[ok] each reveal the house screen showed names the side the console jumped to"), std::string::npos)
      << run.output;
  ASSERT_EQ(report["houseReveals"].size(), 3u) << run.output;
  for (const auto& reveal : report["houseReveals"]) EXPECT_EQ(reveal["side"], "Rigoletto") << "every vote a tie";
  std::ifstream in(kept / "house-screen.log");
  std::stringstream log;
  log << in.rdbuf();
  std::size_t reveals = 0;
  for (std::size_t at = 0; (at = log.str().find("goes to option 1", at)) != std::string::npos; ++at) ++reveals;
  EXPECT_EQ(reveals, 3u) << log.str();
  EXPECT_EQ(log.str().find("goes to option 0"), std::string::npos) << log.str();
  EXPECT_EQ(log.str().find("error"), std::string::npos) << log.str();
  std::set<std::string> panels;
  for (const auto& entry : fs::directory_iterator(kept / "house")) {
    const std::string name = entry.path().stem().string();
    panels.insert(name.substr(name.find('-') + 1));
  }
  EXPECT_EQ(panels, (std::set<std::string>{"join", "clues", "vote", "reveal"}));
  EXPECT_NE(run.output.find("House screen: "), std::string::npos) << run.output;
}

TEST_F(RehearsalProgram, AFewPhonesPlayAConsistentShow) {
#ifndef ZEVARINTE_APP_BIN
  GTEST_SKIP() << "no zevarinte-app in this build";
#else
  const auto file = fs::path(folder.path()) / "report.json";
  // Three light phones in one process and one drawn phone, all on the console's clock.
  auto run = rehearse({"--phones", "4", "--drawn-phones", "1", "--time-scale", "60", "--seed", "3", "--report", file.string()},
                      "rehearse-4.log");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const auto report = readJson(file);
  expectConsistent(report, run);
  EXPECT_EQ(votesSent(report), 3u * 4u);  // every phone votes once in each of the three votes
  EXPECT_FALSE(report["clues"]["reportedByPhones"].empty());
  EXPECT_FALSE(report["jingles"].empty());
  EXPECT_EQ(report["drawnPhones"], 1);
  EXPECT_NE(run.output.find("4 phones: stopped at the end, no errors"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("(already collected)"), std::string::npos) << "the Italian outcomes are explained";
#endif
}

// Every phone, drawn or light, restarted in every vote once it has voted: each comes back showing
// its vote made and sends nothing, so the counts and the server's phone ids still add up.
TEST_F(RehearsalProgram, PhonesRestartedDuringEachVoteShowTheirVoteAndSendNothing) {
#ifndef ZEVARINTE_APP_BIN
  GTEST_SKIP() << "no zevarinte-app in this build";
#else
  const auto file = fs::path(folder.path()) / "report.json";
  const auto kept = fs::path(folder.path()) / "kept";
  auto run = rehearse({"--phones", "4", "--drawn-phones", "1", "--restart-in-votes", "4", "--time-scale", "100", "--keep",
                       kept.string(), "--report", file.string()},
                      "rehearse-restarts.log");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const auto report = readJson(file);
  expectConsistent(report, run);
  EXPECT_EQ(votesSent(report), 3u * 4u) << "a restarted phone sends no second vote";
  ASSERT_EQ(report["restarts"].size(), 3u * 4u) << run.output;
  std::map<std::string, int> byVote;
  for (const auto& restart : report["restarts"]) ++byVote[restart["vote"].get<std::string>()];
  EXPECT_EQ(byVote, (std::map<std::string, int>{{"VOTING1", 4}, {"VOTING2", 4}, {"VOTING4", 4}}));
  EXPECT_NE(run.output.find("phones restarted once they had voted (12):\n    VOTING1: phone "), std::string::npos) << run.output;
  // The drawn phone came back three times as a new process, on the same data folder.
  std::ifstream third(kept / "phone-0.restart-3.log");
  std::stringstream text;
  text << third.rdbuf();
  EXPECT_NE(text.str().find("vote voto3_"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("cast before, not sent again"), std::string::npos) << text.str();
#endif
}

// Two pages of the browser app in headless Chromium beside two light phones: the report's checks
// cover them as the others (each voted once in every vote, their clue is in the set). Needs
// chromium and the browser build (scripts/test.sh makes both).
TEST_F(RehearsalProgram, BrowserPhonesTakePartAsTheOtherPhones) {
#ifndef ZEVARINTE_APP_BIN
  GTEST_SKIP() << "no zevarinte-app in this build";
#else
  const auto file = fs::path(folder.path()) / "report.json";
  const auto kept = fs::path(folder.path()) / "kept";
  auto run = rehearse({"--phones", "2", "--browser-phones", "2", "--time-scale", "40", "--seed", "5", "--keep", kept.string(),
                       "--report", file.string()},
                      "rehearse-browser.log");
  if (run.exitCode == 2 && run.output.find("--browser-phones: no ") != std::string::npos) {
    GTEST_SKIP() << "browser phones cannot run here: " << run.output;
  }
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("the show runs at 20x instead of 40x"), std::string::npos) << run.output;
  const auto report = readJson(file);
  expectConsistent(report, run);
  EXPECT_EQ(report["phones"], 4);
  EXPECT_EQ(report["browserPhones"], 2);
  std::size_t votes = 0;
  for (const auto& [key, n] : report["votesSent"].items()) votes += n.get<std::size_t>();
  EXPECT_EQ(votes, 3u * 4u);  // every phone, browser or not, votes once in each of the three votes
  // The browser phones' own lines: each page voted three times and reported its camera's clue.
  std::ifstream in(kept / "browser-phones-2-3.log");
  std::stringstream log;
  log << in.rdbuf();
  for (const std::string phone : {"#0 ", "#1 "}) {
    std::size_t sent = 0, clues = 0;
    std::istringstream lines(log.str());
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(phone, 0) != 0) continue;
      if (std::regex_search(line, std::regex(R"(\] vote voto\w+$)"))) ++sent;
      if (line.find(": new clue ") != std::string::npos || line.find("Hai già questa prova") != std::string::npos) ++clues;
    }
    EXPECT_EQ(sent, 3u) << phone << log.str();
    EXPECT_GT(clues, 0u) << phone << log.str();
  }
  // The pages' camera clue was new to one of them at least, and the server holds each they reported.
  std::set<long long> reportedByPages;
  const std::regex newClue(R"(: new clue (\d+)$)");
  std::istringstream lines(log.str());
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, newClue)) reportedByPages.insert(std::stoll(m[1]));
  }
  EXPECT_FALSE(reportedByPages.empty()) << log.str();
  const auto serverSet = report["clues"]["serverSet"].get<std::set<long long>>();
  for (long long clue : reportedByPages) EXPECT_TRUE(serverSet.count(clue)) << clue << " " << report["clues"].dump();
  EXPECT_NE(run.output.find("2 in a browser"), std::string::npos) << run.output;
#endif
}

// A kept folder of an earlier rehearsal holds its journal, whose votes would count twice.
TEST_F(RehearsalProgram, AKeptFolderInUseIsRefused) {
  const auto kept = fs::path(folder.path()) / "kept";
  fs::create_directories(kept / "journal");
  std::ofstream(kept / "journal" / "show.sqlite") << "an earlier show";
  const auto errorsFile = fs::path(folder.path()) / "rehearse-kept.log";
  auto run = rehearse({"--phones", "0", "--keep", kept.string()}, errorsFile.string());
  EXPECT_EQ(run.exitCode, 2) << run.output;
  std::ifstream log(errorsFile);
  std::stringstream errors;
  errors << log.rdbuf();
  EXPECT_NE((run.output + errors.str()).find("not a new or empty folder"), std::string::npos) << run.output;
}

// The processes the rehearsal started, and the name each runs.
std::vector<std::pair<pid_t, std::string>> childrenOf(pid_t parent) {
  std::vector<std::pair<pid_t, std::string>> children;
  // Linux lists the children of one thread here, and the thread with the process's own id is the
  // main one. If the file cannot be read, the result is empty.
  std::ifstream list("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
  pid_t pid = 0;
  while (list >> pid) {
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
    std::string program;
    // The arguments in cmdline are separated by zero bytes, so reading up to the first one gives
    // the program's path alone.
    std::getline(cmdline, program, '\0');
    children.emplace_back(pid, fs::path(program).filename().string());
  }
  return children;
}

// Signal 0 delivers nothing and just asks whether the process exists. ESRCH is required because a
// refusal for lack of permission would mean it is still there. A process that has ended but has
// not been waited for still counts as existing.
bool gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

TEST_F(RehearsalProgram, EveryChildStopsWhenOneDiesOrOnCtrlC) {
  struct Case {
    const char* what;
    bool killConsole;  // otherwise SIGINT to the rehearsal
    int exitCode;
    const char* reason;
  };
  for (const Case& c : {Case{"the console killed", true, 3, "console killed by signal 9"},
                        Case{"Ctrl-C", false, 130, "interrupted (Ctrl-C)"}}) {
    ChildProcess program(ZEVARINTE_BIN, {"rehearse", "--phones", "0", "--time-scale", "2"}, "rehearse-kill.log");
    std::string output;
    while (auto line = program.readLine(std::chrono::seconds(20))) {
      output += *line + "\n";
      if (line->rfind("Rehearsing with", 0) == 0) break;
    }
    ASSERT_NE(output.find("Rehearsing with"), std::string::npos) << output;
    std::vector<std::pair<pid_t, std::string>> children;
    // A child between fork and exec shows the rehearsal's own name, or none.
    auto started = [&] {
      return children.size() == 2 && std::all_of(children.begin(), children.end(), [](const auto& child) {
               return child.second == "zevarinte-server" || child.second == "zevarinte-console";
             });
    };
    for (int i = 0; i < 100 && !started(); ++i) {
      children = childrenOf(program.pid());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(children.size(), 2u) << c.what;
    if (c.killConsole) {
      for (const auto& [pid, name] : children) {
        if (name == "zevarinte-console") ::kill(pid, SIGKILL);
      }
    } else {
      program.signal(SIGINT);
    }
    while (auto line = program.readLine(std::chrono::seconds(20))) output += *line + "\n";
    EXPECT_EQ(program.wait(std::chrono::seconds(20)), c.exitCode) << c.what << "\n" << output;
    EXPECT_NE(output.find(c.reason), std::string::npos) << c.what << "\n" << output;
    EXPECT_NE(output.find("INCONSISTENT"), std::string::npos) << c.what;
    for (const auto& [pid, name] : children) EXPECT_TRUE(gone(pid)) << c.what << ": " << name << " still runs";
  }
}

}  // namespace
}  // namespace zv
