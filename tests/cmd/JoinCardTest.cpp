// zevarinte join-card as an usher runs it: the poster's code, read back by the real decoder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/camera/CameraFrame.h"
#include "platform/qr/QrDecoder.h"
#include "platform/sdl/Texture.h"
#include "support/PngSize.h"
#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

// Runs zevarinte join-card to its end; what it printed, standard error included, in all().
zv::test::ProgramRun joinCard(const std::vector<std::string>& args, const fs::path& dir) {
  // The command's name has to come first, ahead of the options under test.
  std::vector<std::string> all{"join-card"};
  all.insert(all.end(), args.begin(), args.end());
  fs::remove(dir / "errors.txt");  // appended to, and each run is read on its own
  return zv::test::runProgram(ZEVARINTE_BIN, all, (dir / "errors.txt").string());
}

// The PNG as a camera picture, for the decoder.
zv::CameraFrame pictureOf(const fs::path& png) {
  auto texture = zv::Texture::fromFile(png);
  zv::CameraFrame frame;
  // A picture that cannot be read gives an empty frame, with no pixels for the decoder.
  if (!texture) return frame;
  frame.width = texture->width();
  frame.height = texture->height();
  // The cast makes the product a size_t before it grows. A card of 1654 x 2339 takes 15,474,824
  // bytes, reserved at once because they are added one by one below.
  frame.rgba.reserve(static_cast<std::size_t>(frame.width) * frame.height * 4);
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      auto p = texture->pixel(x, y);
      // From the top byte down: 0x11223344 is added as 11, 22, 33, 44, which is red, green, blue,
      // alpha whatever the machine's byte order.
      for (int shift : {24, 16, 8, 0}) frame.rgba.push_back(static_cast<std::uint8_t>(p >> shift));
    }
  }
  return frame;
}

struct JoinCardTest : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("zv-join-card-" + std::to_string(::getpid()));
  // The programs started by a test inherit this environment. The offscreen driver lets them draw
  // with no display, and the final 0 keeps a driver that the caller has already set.
  void SetUp() override {
    fs::create_directories(dir);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(JoinCardTest, ThePostersCodeReadsBackAsExactlyTheAddress) {
  // A port, plain http, an IPv6 host with a query and an escaped space, and a long one of 185
  // characters. The refused address of 226 in a later test bounds the length from the other side.
  const std::string urls[] = {
      "https://teatro.example.it:8443/",
      "http://192.168.1.10:8080/",
      "https://[fd00::10]:8443/app/index.html?posto=12&fila=B%20bis",
      "https://zevarinte.teatro-comunale.example.it/" + std::string(140, 'a'),
  };
  for (const auto& url : urls) {
    SCOPED_TRACE(url);
    // The same name in each round, so from the second one on the program has to replace an
    // existing file.
    auto png = dir / "card.png";
    auto result = joinCard({"--url", url, "--out", png.string()}, dir);
    ASSERT_EQ(result.exitCode, 0) << result.all();
    // 210 mm / 25.4 * 200 is 1653.5 and 297 mm gives 2338.6, both rounded to whole pixels.
    EXPECT_EQ(zv::test::pngSize(png), std::make_pair(1654u, 2339u));  // A4 at 200 dpi
    // Compared character by character: %20 has to come back as %20, neither decoded nor escaped
    // again.
    EXPECT_EQ(zv::QrDecoder().decode(pictureOf(png)), url);
  }
}

TEST_F(JoinCardTest, APdfIsOneA4Page) {
  // The capitals are deliberate: the ending chooses the format whatever its case.
  auto pdf = dir / "Card.PDF";
  auto result = joinCard({"--url", "https://teatro.example.it:8443/", "--out", pdf.string()}, dir);
  ASSERT_EQ(result.exitCode, 0) << result.all();
  std::ifstream in(pdf, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string text = bytes.str();
  EXPECT_TRUE(text.starts_with("%PDF-")) << text.substr(0, 16);
  // The text is cut after 595.2 because 210 / 25.4 * 72 is 595.2756, and how many further digits
  // are written does not matter.
  EXPECT_NE(text.find("/MediaBox [ 0 0 595.2"), std::string::npos);  // 210 x 297 mm in points
  EXPECT_NE(text.find("/Width 1654"), std::string::npos);
  EXPECT_NE(text.find("/Interpolate false"), std::string::npos);  // modules print sharp
}

TEST_F(JoinCardTest, AnAddressThatCannotGoOnAPosterIsAUsageError) {
  // The first nine have an address that is empty, lacks http or https, lacks a host, holds a
  // space, a newline or a letter outside ASCII, or is too long. The last four have a sound address
  // or none, and fail on a missing option, a missing value or an unknown option.
  const std::vector<std::string> cases[] = {
      {"--url", "", "--out", "x.png"},
      {"--url", "teatro.example.it", "--out", "x.png"},
      {"--url", "ftp://teatro.example.it/", "--out", "x.png"},
      {"--url", "https://", "--out", "x.png"},
      {"--url", "https:///index.html", "--out", "x.png"},
      {"--url", "https://teatro example.it/", "--out", "x.png"},
      {"--url", "https://teatro.example.it/\n", "--out", "x.png"},
      {"--url", "https://città.example.it/", "--out", "x.png"},
      {"--url", "https://teatro.example.it/" + std::string(200, 'a'), "--out", "x.png"},
      {"--out", "x.png"},
      {"--url", "https://teatro.example.it/"},
      {"--url", "https://teatro.example.it/", "--out"},
      {"--url", "https://teatro.example.it/", "--out", "x.png", "--dpi", "300"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.size() > 1 ? args[1] : args[0]);
    // The placeholder becomes a path in the test's own folder, so that the check for a file left
    // behind looks where the program would have written it.
    std::vector<std::string> inDir = args;
    for (auto& arg : inDir) {
      if (arg == "x.png") arg = (dir / "x.png").string();
    }
    auto result = joinCard(inDir, dir);
    // Code 2 stands for a wrong command line; a correct one whose file cannot be written ends with
    // 1, as the next test shows.
    EXPECT_EQ(result.exitCode, 2) << result.all();
    EXPECT_NE(result.errors.find("usage: zevarinte join-card"), std::string::npos) << result.all();
    EXPECT_FALSE(fs::exists(dir / "x.png"));
  }
}

TEST_F(JoinCardTest, AnUnwritableFileFailsWithoutACrash) {
  for (const char* name : {"card.png", "card.pdf"}) {
    // The folder "missing" is never created, so opening the file fails for either format.
    auto result = joinCard({"--url", "https://teatro.example.it/", "--out", (dir / "missing" / name).string()}, dir);
    EXPECT_EQ(result.exitCode, 1) << result.all();
  }
}

}  // namespace
