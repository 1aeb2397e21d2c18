// zevarinte join-card as an usher runs it: the poster's code, read back by the real decoder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/camera/CameraFrame.h"
#include "platform/qr/QrDecoder.h"
#include "platform/sdl/Texture.h"
#include "support/PngSize.h"

namespace {

namespace fs = std::filesystem;

struct Run {
  int exitCode;
  std::string output;
};

Run joinCard(const std::vector<std::string>& args) {
  std::string command = ZEVARINTE_BIN " join-card";
  for (const auto& arg : args) command += " '" + arg + "'";
  std::string output;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return {-1, "popen failed"};
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// The PNG as a camera picture, for the decoder.
zv::CameraFrame pictureOf(const fs::path& png) {
  auto texture = zv::Texture::fromFile(png);
  zv::CameraFrame frame;
  if (!texture) return frame;
  frame.width = texture->width();
  frame.height = texture->height();
  frame.rgba.reserve(static_cast<std::size_t>(frame.width) * frame.height * 4);
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      auto p = texture->pixel(x, y);
      for (int shift : {24, 16, 8, 0}) frame.rgba.push_back(static_cast<std::uint8_t>(p >> shift));
    }
  }
  return frame;
}

struct JoinCardTest : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("zv-join-card-" + std::to_string(::getpid()));
  void SetUp() override {
    fs::create_directories(dir);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(JoinCardTest, ThePostersCodeReadsBackAsExactlyTheAddress) {
  const std::string urls[] = {
      "https://teatro.example.it:8443/",
      "http://192.168.1.10:8080/",
      "https://[fd00::10]:8443/app/index.html?posto=12&fila=B%20bis",
      "https://zevarinte.teatro-comunale.example.it/" + std::string(140, 'a'),
  };
  for (const auto& url : urls) {
    SCOPED_TRACE(url);
    auto png = dir / "card.png";
    auto result = joinCard({"--url", url, "--out", png.string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(zv::test::pngSize(png), std::make_pair(1654u, 2339u));  // A4 at 200 dpi
    EXPECT_EQ(zv::QrDecoder().decode(pictureOf(png)), url);
  }
}

TEST_F(JoinCardTest, APdfIsOneA4Page) {
  auto pdf = dir / "Card.PDF";
  auto result = joinCard({"--url", "https://teatro.example.it:8443/", "--out", pdf.string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  std::ifstream in(pdf, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string text = bytes.str();
  EXPECT_TRUE(text.starts_with("%PDF-")) << text.substr(0, 16);
  EXPECT_NE(text.find("/MediaBox [ 0 0 595.2"), std::string::npos);  // 210 x 297 mm in points
  EXPECT_NE(text.find("/Width 1654"), std::string::npos);
  EXPECT_NE(text.find("/Interpolate false"), std::string::npos);  // modules print sharp
}

TEST_F(JoinCardTest, AnAddressThatCannotGoOnAPosterIsAUsageError) {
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
    std::vector<std::string> inDir = args;
    for (auto& arg : inDir) {
      if (arg == "x.png") arg = (dir / "x.png").string();
    }
    auto result = joinCard(inDir);
    EXPECT_EQ(result.exitCode, 2) << result.output;
    EXPECT_NE(result.output.find("usage: zevarinte join-card"), std::string::npos) << result.output;
    EXPECT_FALSE(fs::exists(dir / "x.png"));
  }
}

TEST_F(JoinCardTest, AnUnwritableFileFailsWithoutACrash) {
  for (const char* name : {"card.png", "card.pdf"}) {
    auto result = joinCard({"--url", "https://teatro.example.it/", "--out", (dir / "missing" / name).string()});
    EXPECT_EQ(result.exitCode, 1) << result.output;
  }
}

}  // namespace
