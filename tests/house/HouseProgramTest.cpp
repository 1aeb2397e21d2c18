// zevarinte house, headless, against the real show server: its pictures, its command line.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/qr/QrDecoder.h"
#include "platform/sdl/Texture.h"
#include "support/PngSize.h"
#include "support/ProgramFixture.h"
#include "support/ProgramRun.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;
using HouseProgram = ProgramFixture;

// Loads a saved picture and hands it to the decoder as a camera frame. An empty result means
// either that the file did not load or that no code was found, so a test that expects no code must
// check the picture in another way too, as the size check on the vote picture does.
std::optional<std::string> qrIn(const fs::path& png) {
  auto picture = Texture::fromFile(png);
  if (!picture) return std::nullopt;
  CameraFrame frame{picture->width(), picture->height(), {}, 1};
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const std::uint32_t p = picture->pixel(x, y);
      // The highest byte of the pixel value goes first and the lowest last: 0x11223344 is stored
      // as 11, 22, 33, 44.
      frame.rgba.insert(frame.rgba.end(), {std::uint8_t(p >> 24), std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)});
    }
  }
  return QrDecoder().decode(frame);
}

// The times depend on each other. The join picture is taken at 1.5 s, its log line makes the test
// set VOTING1, and the screen then has until 3.8 s to read the new status and draw the vote before
// the run ends at 4 s.
TEST_F(HouseProgram, HeadlessItDrawsTheJoinCodeOfTheServerAndThenTheVote) {
  const fs::path join = path("join.png"), vote = path("vote.png");
  bool voteAsked = false;
  auto run = runProgram(ZEVARINTE_BIN,
                        {"house", "--headless", "--server", server.url(), "--window", "1280x720", "--run-for", "4",
                         "--screenshot-at", "1.5:" + join.string(), "--screenshot-at", "3.8:" + vote.string(),
                         "--panel-pictures", (fs::path(folder.path()) / "panels").string()},
                        "house-program.log", [&](const std::string& line) {
                          // Once the first picture is out, the show moves on to the vote.
                          if (!voteAsked && line.find("screenshot " + join.string()) != std::string::npos) {
                            voteAsked = true;
                            http.get(server.url() + "?send_data&key=STATUS&value=VOTING1");
                          }
                          return false;
                        });
  ASSERT_EQ(run.exitCode, 0) << run.all();
  ASSERT_TRUE(voteAsked) << run.all();
  EXPECT_EQ(pngSize(join), (std::pair<unsigned, unsigned>(1280, 720)));
  // The default join address is the server's own origin, where the phones' browser build lives.
  const std::string origin = server.url().substr(0, server.url().find("/server/index.php")) + "/";
  // For a server at host:port/server/index.php the code must read host:port/, with the final
  // slash.
  EXPECT_EQ(qrIn(join), origin);
  EXPECT_EQ(qrIn(vote), std::nullopt) << "the vote panel shows no code";
  EXPECT_EQ(pngSize(vote), (std::pair<unsigned, unsigned>(1280, 720)));
  // Each panel's last picture: the join panel as it gave way to the vote, and the vote at the end.
  const fs::path panels = fs::path(folder.path()) / "panels";
  EXPECT_EQ(qrIn(panels / "001-join.png"), origin);
  EXPECT_EQ(pngSize(panels / "002-vote.png"), (std::pair<unsigned, unsigned>(1280, 720)));
  // The vote panel stays up to the end of the run and gets one picture, 002, not a second one
  // under the next number.
  EXPECT_FALSE(fs::exists(panels / "003-vote.png"));
  EXPECT_LT(run.findContaining("House screen: vote panel, vote group 0"), run.lines.size()) << run.all();
}

TEST_F(HouseProgram, ABadCommandLineSaysWhyAndExits2) {
  // The cases are options that exclude each other, picture options without --headless, malformed
  // or missing values, and an unknown option. A shot without a time is refused even with
  // --headless.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--fullscreen", "--headless"},
           {"--window", "1280x720", "--fullscreen"},
           {"--screenshot-at", "1:x.png"},
           {"--panel-pictures", "shots"},
           {"--headless", "--screenshot-at", "x.png"},
           {"--headless", "--window", "12x"},
           {"--time-scale", "4"},
           {"--server", "ftp://somewhere/x"},
           {"--join-url", ""},
           {"--loud"}}) {
    std::vector<std::string> full{"house"};
    full.insert(full.end(), args.begin(), args.end());
    auto run = runProgram(ZEVARINTE_BIN, full, "house-program-bad.log");
    EXPECT_EQ(run.exitCode, 2) << args.back();
    EXPECT_NE(run.errors.find("zevarinte house: "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("usage: zevarinte house"), std::string::npos) << run.errors;
  }
}

// The command line itself is well formed here. The missing voting file only comes to light on
// starting, hence exit code 1 where a usage error gives 2. --run-for keeps the run short should
// the start succeed after all.
TEST_F(HouseProgram, AStartThatFailsSaysWhyAndExits1) {
  auto run = runProgram(ZEVARINTE_BIN, {"house", "--headless", "--voting", "/nonexistent/voting.json", "--run-for", "1"},
                        "house-program-start.log");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("zevarinte house: cannot read voting file /nonexistent/voting.json"), std::string::npos)
      << run.errors;
}

}  // namespace
}  // namespace zv::test
