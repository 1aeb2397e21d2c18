#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zv::rehearse {

// zevarinte rehearse [--phones N] [--time-scale X] [--seed S] [--window] [--report FILE]
//                    [--keep DIR] [--fps N] [--house] [--flaky-network]
struct RehearseOptions {
  static constexpr int kDefaultPhones = 20;
  // The whole show (some 3,500 s on the console's clock) within five minutes on two cores.
  static constexpr double kDefaultTimeScale = 20.0;
  // The phones' headless frames per app second; their timings (2.5 s, 3.5 s, 1-5 s) need no more.
  static constexpr int kDefaultPhoneFps = 10;

  int phones = kDefaultPhones;
  double timeScale = kDefaultTimeScale;
  unsigned seed = 1;
  bool window = false;
  std::optional<std::filesystem::path> report;
  std::optional<std::filesystem::path> keep;
  int phoneFps = kDefaultPhoneFps;
  bool house = false;  // the house screen beside the show
  bool flakyNetwork = false;  // a relay that drops and delays between every phone and the server
  bool help = false;

  // Throws std::invalid_argument with a message for the user.
  static RehearseOptions parse(const std::vector<std::string>& args);
  static const char* usage();
};

}  // namespace zv::rehearse
