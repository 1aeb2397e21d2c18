// A vote as a person goes through it: the real app program, headless, against the real show server
// on loopback; the status set by requests as the console would.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/sdl/Texture.h"
#include "support/ProgramFixture.h"
#include "support/ProgramRun.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// Where the vote modal draws its first bar on the 1080 x 1920 screen: the panel at (40, 110), the
// results part 1180 below its top, the bar 80 below that, 740 wide from x 40 of the panel.
constexpr int kBarLeft = 80;
constexpr int kBarWidth = 740;
constexpr int kBarMiddleY = 110 + 1180 + 80 + 55;

struct Rgb {
  int r, g, b;
};
Rgb rgbAt(const Texture& picture, int x, int y) {
  const std::uint32_t p = picture.pixel(x, y);  // RGBA, red in the top byte
  return {static_cast<int>(p >> 24 & 0xff), static_cast<int>(p >> 16 & 0xff), static_cast<int>(p >> 8 & 0xff)};
}
// The crimson of the first option's bar, not the dark grey of the empty track.
bool isCrimson(Rgb c) { return c.r > 150 && c.g < 80 && c.b < 90; }

using VoteEndToEndTest = test::ProgramFixture;

TEST_F(VoteEndToEndTest, VotingOneOpensTheVoteTheSecondOptionIsVotedOnceTheBarsShowTheCountsAndOkClosesIt) {
  ASSERT_EQ(query("send_data&key=STATUS&value=VOTING1")["STATUS"], "OK");
  for (int i = 0; i < 2; ++i) ASSERT_EQ(query("increment_data&key=voto1_duca")["STATUS"], "OK");  // two others

  const fs::path shot = fs::path(folder.path()) / "voted.png";
  const std::vector<std::string> args{"--headless", "--server", server.url(), "--camera", "denied", "--data",
                                      (fs::path(folder.path()) / "data").string(), "--time-scale", "2",
                                      "--voter", "second", "--seed", "5", "--run-for", "16",
                                      "--screenshot-at", "10:" + shot.string()};
  bool okSent = false;
  const auto run = test::runProgram(ZEVARINTE_APP_BIN, args, (fs::path(folder.path()) / "app-stderr.log").string(),
                                    [&](const std::string& line) {
                                      // The picture is taken: now the show closes the vote.
                                      if (!okSent && line.find("screenshot " + shot.string()) != std::string::npos) {
                                        okSent = query("send_data&key=STATUS&value=OK")["STATUS"] == "OK";
                                      }
                                      return false;
                                    });
  ASSERT_EQ(run.exitCode, 0);
  const auto& lines = run.lines;
  const std::string all = run.all();
  auto find = [&](const std::string& text, std::size_t from = 0) { return run.findContaining(text, from); };
  const auto opened = find("modal VotingModal opened");
  const auto vote = find("vote voto1_rigoletto");
  const auto closed = find("modal VotingModal closed");
  ASSERT_TRUE(okSent) << all;
  ASSERT_LT(opened, lines.size()) << all;
  ASSERT_LT(vote, lines.size()) << all;
  ASSERT_LT(closed, lines.size()) << "status OK closes the vote\n" << all;
  EXPECT_LT(opened, vote);
  EXPECT_LT(vote, closed);
  EXPECT_EQ(run.find("vote voto1_rigoletto", vote + 1), lines.size()) << "one vote only";
  EXPECT_LT(run.find("vote voto1_rigoletto counted"), closed) << "the server counted it before the vote closed";
  EXPECT_EQ(find("vote voto1_duca"), lines.size());
  EXPECT_EQ(find("modal VotingModal opened", opened + 1), lines.size());

  const auto votes = query("get_votes&id=0");
  EXPECT_EQ(votes["VOTES"]["voto1_rigoletto"], 1) << votes.dump();
  EXPECT_EQ(votes["VOTES"]["voto1_duca"], 2) << votes.dump();

  // Counts 2 and 1 plus one each: the first bar is 3/5 full.
  auto picture = Texture::fromFile(shot);
  ASSERT_TRUE(picture) << all;
  ASSERT_EQ(picture->width(), 1080);
  const int filledTo = kBarLeft + kBarWidth * 3 / 5;
  EXPECT_TRUE(isCrimson(rgbAt(*picture, filledTo - 25, kBarMiddleY))) << "bar filled to 60%";
  EXPECT_FALSE(isCrimson(rgbAt(*picture, filledTo + 25, kBarMiddleY))) << "and no further";
}

}  // namespace
}  // namespace zv
