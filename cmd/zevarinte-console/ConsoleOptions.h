#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zv {

// The command line of zevarinte-console.
struct ConsoleOptions {
  std::optional<std::string> server;
  std::filesystem::path cues;
  std::optional<std::filesystem::path> track;
  std::filesystem::path voting;
  bool headless = false;
  bool play = false;
  bool silent = false;  // a window run without sound
  std::optional<std::pair<int, int>> windowSize;  // --window WxH: the window scaled to that size
  std::optional<std::pair<int, int>> windowAt;    // --window-at X,Y: its top left corner
  std::optional<double> seek;
  double timeScale = 1.0;
  std::optional<double> runFor;
  std::optional<std::filesystem::path> leadClock;  // the clock link the rehearsal's phones follow
  std::optional<std::filesystem::path> screenshot;
  std::optional<std::filesystem::path> checkCues;
  std::optional<std::filesystem::path> printCues;
  bool help = false;

  // Throws std::invalid_argument with a message for the user.
  static ConsoleOptions parse(const std::vector<std::string>& args);
  static const char* usage();
};

}  // namespace zv
