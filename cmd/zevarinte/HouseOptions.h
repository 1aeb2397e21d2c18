#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zv {

// The command line of `zevarinte house`.
struct HouseOptions {
  struct Screenshot {
    double time = 0.0;
    std::filesystem::path file;
  };
  enum class Mode { Window, Fullscreen, Headless };

  std::optional<std::string> server;
  std::optional<std::string> joinUrl;
  std::filesystem::path voting;
  Mode mode = Mode::Window;
  int width = 1280;  // the window, or headless the pictures
  int height = 720;
  bool sizeGiven = false;
  double timeScale = 1.0;
  std::optional<double> runFor;
  std::vector<Screenshot> screenshots;
  std::optional<std::filesystem::path> panelPictures;  // a folder for every panel's last picture
  bool help = false;

  // Throws std::invalid_argument with a message for the user.
  static HouseOptions parse(const std::vector<std::string>& args);
  static const char* usage();
  // The address the phones open when none is given: the server's own origin, which serves the
  // browser build beside the API ("http://HOST:PORT/server/index.php" gives "http://HOST:PORT/").
  static std::string joinUrlFor(const std::string& serverUrl);
};

}  // namespace zv
