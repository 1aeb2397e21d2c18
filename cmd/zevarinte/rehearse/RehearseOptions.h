#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zv::rehearse {

// zevarinte rehearse [--phones N] [--drawn-phones N] [--phones-per-process N] [--time-scale X]
//                    [--seed S] [--window] [--report FILE] [--keep DIR] [--fps N] [--house]
//                    [--flaky-network] [--restart-in-votes N] [--browser-phones N]
struct RehearseOptions {
  static constexpr int kDefaultPhones = 20;
  static constexpr int kMaxPhones = 5000;
  // The whole show (some 3,400 s on the console's clock) in under three minutes, when the machine
  // keeps up; the console waits for the slowest phone, so a slower machine takes longer instead
  // of going wrong.
  static constexpr double kDefaultTimeScale = 20.0;
  // The phones' frames per app second; their timings (2.5 s, 3.5 s, 1-5 s) need no more.
  static constexpr int kDefaultPhoneFps = 10;
  // Light phones (no drawing, many worlds a process) a process: some processes, so that several
  // cores share them, each with few enough connections and log lines to stay responsive.
  static constexpr int kDefaultPhonesPerProcess = 250;

  int phones = kDefaultPhones;  // the whole audience
  int drawnPhones = 0;          // of them, whole app processes drawing their frames (phones 0, 1 ...)
  int phonesPerProcess = kDefaultPhonesPerProcess;
  double timeScale = kDefaultTimeScale;
  unsigned seed = 1;
  bool window = false;
  std::optional<std::filesystem::path> report;
  std::optional<std::filesystem::path> keep;
  int phoneFps = kDefaultPhoneFps;
  // Phones beside the audience that are the browser app in headless Chromium pages; each page is a
  // whole browser, so few.
  static constexpr int kMaxBrowserPhones = 20;
  // The pages run on the real clock and answer in wall time: beyond this pace a vote would close
  // before a page could see it open and tap.
  static constexpr double kBrowserPhonesMaxTimeScale = 20.0;
  int browserPhones = 0;
  bool house = false;  // the house screen beside the show
  bool flakyNetwork = false;  // a relay that drops and delays between every phone and the server
  std::optional<int> restartInVotes;  // phones restarted during each vote; default a tenth, rounded up

  int restartsPerVote() const { return restartInVotes.value_or((phones + 9) / 10); }
  bool help = false;

  // The light phones: the audience less the drawn ones.
  int lightPhones() const { return phones - drawnPhones; }

  // Throws std::invalid_argument with a message for the user.
  static RehearseOptions parse(const std::vector<std::string>& args);
  static const char* usage();
};

}  // namespace zv::rehearse
