// The server test console headless, its buttons pressed by a tap script, against the real server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/PngSize.h"
#include "support/ProgramFixture.h"
#include "support/ProgramRun.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

std::size_t countOf(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class TesterProgram : public test::ProgramFixture {
 protected:
  TesterProgram() : ProgramFixture({"--memory", "--verbose"}) {}
};

TEST_F(TesterProgram, ButtonsLogOrSendAsTheyShould) {
  http.get(server.url() + "?send_data&key=STATUS&value=VOTING1");
  http.get(server.url() + "?add_to_set&value=7");

  const auto script = fs::path(folder.path()) / "taps";
  std::ofstream(script) << "0.3 tap SwitchTo 60\n"
                           "0.4 tap SwitchTo 30\n"
                           "0.5 tap VoteWith voto2_rigoletto\n"
                           "1.0 tap Reset\n"
                           "1.1 tap Reset\n"
                           "1.5 tap Results\n";
  const auto shot = fs::path(folder.path()) / "tester.png";
  const auto early = fs::path(folder.path()) / "tester-early.png";
  const auto run = test::runProgram(ZEVARINTE_BIN,
                                    {"tester", "--headless", "--server", server.url(), "--input", script.string(),
                                     "--run-for", "2.5", "--screenshot-at", "0.2:" + early.string(), "--screenshot",
                                     shot.string()},
                                    (fs::path(folder.path()) / "tester.log").string(), {}, std::chrono::seconds(20));
  std::string output = "\n";  // every line starts after a newline
  for (const auto& line : run.lines) output += line + "\n";
  ASSERT_EQ(run.exitCode, 0) << output;

  // SwitchTo and VoteWith only write to the log: the status stays VOTING1 until the reset, and
  // no vote is counted.
  const auto switched = output.find("\nInvestigation2\n");
  const auto voted = output.find("\n" + server.url() + "?increment_data&key=voto2_rigoletto\n");
  ASSERT_NE(switched, std::string::npos) << output;
  ASSERT_NE(voted, std::string::npos) << output;
  EXPECT_LT(switched, output.find("\nVoting1\n"));
  EXPECT_LT(output.find("\nVoting1\n"), voted);
  EXPECT_EQ(countOf(output, "sent " + server.url() + "?reset"), 2u) << output;
  EXPECT_EQ(countOf(output, "sent " + server.url() + "?inv_result"), 1u) << output;

  const auto votes = nlohmann::json::parse(http.get(server.url() + "?get_votes&id=1").body);
  EXPECT_EQ(votes["VOTES"]["voto2_rigoletto"], 0);
  const auto items = nlohmann::json::parse(http.get(server.url() + "?get_value_hash&key=ITEMS_COLLECTED").body);
  EXPECT_TRUE(items["ITEMS"].empty());  // the reset reached the server

  // Two presses of reset are two requests; the status poll and results went too; no vote.
  const auto requests = readFile(serverLog());
  EXPECT_EQ(countOf(requests, "GET /server/index.php?reset"), 2u) << requests;
  EXPECT_EQ(countOf(requests, "GET /server/index.php?inv_result"), 1u);
  EXPECT_EQ(countOf(requests, "increment_data"), 0u);
  EXPECT_GE(countOf(requests, "get_value&key=STATUS"), 2u);
  EXPECT_TRUE(fs::exists(shot));
  // The timed picture is taken while the run goes on, before the first tap.
  EXPECT_EQ(test::pngSize(early), std::make_pair(1080u, 1920u));
  EXPECT_LT(output.find("\nscreenshot " + early.string() + "\n"), switched) << output;
}

TEST_F(TesterProgram, BadArgumentsAreRefusedWithUsage) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"tester", "--server", "ftp://x/"},
                                               std::vector<std::string>{"tester", "--input", "taps"},
                                               std::vector<std::string>{"tester", "--headless", "--run-for", "soon"}}) {
    EXPECT_EQ(test::runProgram(ZEVARINTE_BIN, args, "/dev/null", {}, std::chrono::seconds(5)).exitCode, 2) << args.back();
  }
}

}  // namespace
}  // namespace zv
