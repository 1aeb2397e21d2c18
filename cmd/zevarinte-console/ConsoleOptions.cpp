/*
 * Turns the console's command line into one options value that run() in main.cpp acts on. Defaults
 * are filled in first, then the arguments are walked once from left to right, a flag's value being
 * taken straight after the flag, so a repeated flag keeps its last value. Wrong input leaves as an
 * exception, and main() answers std::invalid_argument with the usage text and exit status 2.
 * Clashing modes are not refused here: run() settles them by the order of its tests, so --headless
 * with --screenshot takes the screenshot.
 */
#include "ConsoleOptions.h"

#include "engine/AssetStore.h"
#include "engine/NumberText.h"
#include "cmd/options/OptionReader.h"
#include "shared/VotingFile.h"

namespace zv {
namespace {

// With separator 'x', "1280x720" becomes {1280, 720}. The example text goes to refuse() to show
// the user the expected form.
std::pair<int, int> pair(const std::string& flag, const std::string& text, char separator, const char* example) {
  auto value = numberPair(text, separator);
  // refuse() must not return: the next line dereferences value unchecked.
  if (!value) OptionReader::refuse(flag, example, text);
  return *value;
}

}  // namespace

// Goes to standard output for --help, and to standard error after a usage error.
const char* ConsoleOptions::usage() {
  return "usage: zevarinte-console --server URL [--cues FILE] [--track FILE] [--voting FILE] [--silent] [--screenshot FILE]\n"
         "                         [--window WxH] [--window-at X,Y]\n"
         "       zevarinte-console --headless --server URL [--cues FILE] [--voting FILE] [--track FILE]\n"
         "                         [--play] [--seek SECONDS] [--time-scale X] [--run-for SECONDS] [--lead-clock FILE]\n"
         "       zevarinte-console --check-cues FILE\n"
         "       zevarinte-console --print-cues FILE\n"
         "The server URL ends in /server/index.php; $ZEVARINTE_SERVER_URL is used when --server is absent.\n"
         "Without an audio device the window refuses to start unless --silent is given (it then runs on its own clock).\n"
         "--lead-clock FILE: publish the console's clock in the clock link FILE (made by zevarinte rehearse) for the\n"
         "phones that follow it; headless, the console also waits for the slowest of them to come within a second.\n"
         "Window keys: space plays or pauses, left and right skip 10 s; clicking a cue block seeks to its start.\n";
}

ConsoleOptions ConsoleOptions::parse(const std::vector<std::string>& args) {
  ConsoleOptions options;
  // Set before the loop so that --cues and --voting overwrite them.
  options.cues = AssetStore::defaultRoot() / "show" / "cues.json";
  options.voting = defaultVotingFile();
  OptionReader in(args);
  while (auto flag = in.next()) {
    if (flag == "--server") options.server = in.value();
    else if (flag == "--cues") options.cues = in.value();
    else if (flag == "--track") options.track = in.value();
    else if (flag == "--voting") options.voting = in.value();
    else if (flag == "--headless") options.headless = true;
    else if (flag == "--play") options.play = true;
    else if (flag == "--silent") options.silent = true;
    else if (flag == "--window") {
      options.windowSize = pair("--window", in.value(), 'x', "WIDTHxHEIGHT, such as 1280x720");
      // Each side is tested by itself: 100x100 passes, 1280x99 does not.
      if (options.windowSize->first < 100 || options.windowSize->second < 100) {
        throw std::invalid_argument("--window needs a size of at least 100x100");
      }
    } else if (flag == "--window-at") options.windowAt = pair("--window-at", in.value(), ',', "X,Y, such as 0,0");
    else if (flag == "--lead-clock") options.leadClock = in.value();
    else if (flag == "--seek") options.seek = in.number(0);
    else if (flag == "--time-scale") options.timeScale = in.number(0);
    else if (flag == "--run-for") options.runFor = in.number(0);
    else if (flag == "--screenshot") options.screenshot = in.value();
    else if (flag == "--check-cues") options.checkCues = in.value();
    else if (flag == "--print-cues") options.printCues = in.value();
    else if (flag == "--help" || flag == "-h") options.help = true;
    else in.unknown();
  }
  return options;
}

}  // namespace zv
