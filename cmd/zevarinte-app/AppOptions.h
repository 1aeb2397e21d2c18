#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/input/SimulatedAudience.h"

namespace zv {

// The command line of zevarinte-app.
struct AppOptions {
  struct Screenshot {
    double time = 0.0;
    std::filesystem::path file;
  };

  std::optional<std::string> server;
  std::string camera = "v4l2";
  std::optional<std::filesystem::path> voting;
  std::string push;
  std::optional<std::filesystem::path> data;
  int windowWidth = 540;
  int windowHeight = 960;
  std::optional<std::pair<int, int>> windowAt;  // --window-at X,Y: the window's top left corner; centred when absent
  bool headless = false;
  std::optional<double> timeScale;
  std::optional<double> runFor;
  std::vector<Screenshot> screenshots;
  std::optional<std::filesystem::path> input;
  double frameTime = 1.0 / 30.0;
  SimulatedAudience::Voter voter = SimulatedAudience::Voter::None;
  bool ackAlerts = false;
  std::uint32_t seed = 1;
  std::optional<int> fps;
  // --follow-clock FILE:SLOT: the rehearsal's clock link (engine/ClockLink) and this phone's slot.
  struct FollowedClock {
    std::filesystem::path file;
    int slot = 1;
  };
  std::optional<FollowedClock> followClock;
  // --light-phones FILE: many phones in this process, nothing drawn, one a line of FILE (each
  // line that phone's own options).
  std::optional<std::filesystem::path> lightPhones;
  bool help = false;

  // Throws std::invalid_argument with a message for the user.
  static AppOptions parse(const std::vector<std::string>& args);
  static const char* usage();
};

}  // namespace zv
