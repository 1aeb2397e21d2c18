/*
 * Turns the words after `zevarinte house` into a HouseOptions, or throws with a message for the
 * user. parse first collects the flags in whatever order they come and checks afterwards which of
 * them go together, then settles the mode and the default size. The helpers above it split the two
 * compound values, WxH and T:FILE. joinUrlFor stands apart: the caller uses it when no --join-url
 * was given.
 */
#include "HouseOptions.h"

#include <stdexcept>

#include "cmd/options/OptionReader.h"
#include "engine/NumberText.h"
#include "shared/VotingFile.h"

namespace zv {
namespace {

// "1280x720", or nullopt for anything that is not a size.
std::optional<std::pair<int, int>> size(const std::string& text) {
  // Splits at the first "x": "1280x720" has it at 4 and gives 1280 and 720. The range is left to
  // setSize.
  const auto x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  const auto w = wholeNumber<int>(text.substr(0, x)), h = wholeNumber<int>(text.substr(x + 1));
  if (!w || !h) return std::nullopt;
  return std::pair{*w, *h};
}

void setSize(HouseOptions& options, const std::string& text) {
  const auto wh = size(text);
  // The empty result is tested first, because the other tests read through it. The limits
  // themselves are allowed: 160x90 and 7680x4320 pass, 159x90 does not. The lines below rely on
  // refuse not returning.
  if (!wh || wh->first < 160 || wh->second < 90 || wh->first > 7680 || wh->second > 4320) {
    OptionReader::refuse("--window", "WIDTHxHEIGHT from 160x90 to 7680x4320, such as 1280x720", text);
  }
  options.width = wh->first;
  options.height = wh->second;
  // Lets parse tell a size that was typed from the default, even when the two are equal.
  options.sizeGiven = true;
}

HouseOptions::Screenshot screenshot(const std::string& text) {
  // Only the first colon separates, so the file name may hold more of them: "2.5:out/a:b.png"
  // gives 2.5 and "out/a:b.png". "3:" is refused, as its colon is the last character and leaves no
  // file.
  const auto colon = text.find(':');
  if (colon == std::string::npos || colon + 1 == text.size()) {
    OptionReader::refuse("--screenshot-at", "T:FILE (seconds, then the PNG to write)", text);
  }
  return {OptionReader::numberOf("--screenshot-at", text.substr(0, colon), 0), text.substr(colon + 1)};
}

}  // namespace

// The sizes and defaults in this text are written by hand: change them together with parse,
// setSize and the member defaults.
const char* HouseOptions::usage() {
  return "usage: zevarinte house [--server URL] [--join-url URL] [--voting FILE] [--window [WxH] | --fullscreen]\n"
         "       zevarinte house --headless [--server URL] [--join-url URL] [--window WxH] [--time-scale X]\n"
         "                       [--run-for S] [--screenshot-at T:FILE]... [--panel-pictures DIR]\n"
         "  --server URL         the show server's script (default: the loopback default)\n"
         "  --join-url URL       the address the audience opens, in the QR code (default: the server's origin)\n"
         "  --voting FILE        the voting file (default: the authored one)\n"
         "  --window [WxH]       a window of that size (default 1280x720; the picture is 1920x1080 scaled to fit)\n"
         "  --fullscreen         full screen on the window's display\n"
         "  --headless           no window: the picture is drawn offscreen for --screenshot-at (WxH of --window,\n"
         "                       default 1920x1080), on a virtual clock\n"
         "  --time-scale X       headless: seconds of the screen per real second (default 1; 0 = as fast as it goes)\n"
         "  --run-for S          exit 0 after S seconds of the screen's clock\n"
         "  --screenshot-at T:FILE  a PNG of the picture at time T; repeatable\n"
         "  --panel-pictures DIR a PNG of every panel as it ended, just before the next one (and of the last,\n"
         "                       at the end), numbered in order: 001-join.png, 002-clues.png, ...\n"
         "Keys: F full screen, Escape leaves full screen, Q quits.\n";
}

HouseOptions HouseOptions::parse(const std::vector<std::string>& args) {
  HouseOptions options;
  options.voting = defaultVotingFile();
  // Remembered apart from the options because the checks below ask what was typed and not what the
  // value is: "--time-scale 1" equals the default and still needs --headless.
  bool window = false, fullscreen = false, headless = false, timeScaleGiven = false;
  OptionReader in(args);
  // A repeated flag replaces its earlier value, except --screenshot-at, which adds one more
  // picture each time.
  while (auto flag = in.next()) {
    if (flag == "--server") options.server = in.value();
    else if (flag == "--join-url") options.joinUrl = in.value();
    else if (flag == "--voting") options.voting = in.value();
    else if (flag == "--window") {
      window = true;
      // The size may be left out: a bare --window keeps the default and leaves sizeGiven false.
      if (auto size = in.optionalValue()) setSize(options, *size);
    } else if (flag == "--fullscreen") fullscreen = true;
    else if (flag == "--headless") headless = true;
    else if (flag == "--time-scale") options.timeScale = in.number(0), timeScaleGiven = true;
    else if (flag == "--run-for") options.runFor = in.number(0);
    else if (flag == "--screenshot-at") options.screenshots.push_back(screenshot(in.value()));
    else if (flag == "--panel-pictures") options.panelPictures = in.value();
    else if (flag == "--help" || flag == "-h") options.help = true;
    else in.unknown();
  }
  // Checked after the loop, so the order of the flags makes no difference. --window together with
  // --headless is allowed, since it then sets the size of the pictures.
  if (fullscreen && (window || headless)) throw std::invalid_argument("--fullscreen goes with neither --window nor --headless");
  if (!headless && (!options.screenshots.empty() || options.panelPictures)) {
    throw std::invalid_argument("--screenshot-at and --panel-pictures need --headless");
  }
  if (!headless && timeScaleGiven) throw std::invalid_argument("--time-scale needs --headless (a window runs in real time)");
  options.mode = headless ? Mode::Headless : fullscreen ? Mode::Fullscreen : Mode::Window;
  // "--headless" alone draws 1920x1080, and so does "--headless --window" without a size;
  // "--headless --window 800x600" keeps 800x600.
  if (headless && !options.sizeGiven) options.width = 1920, options.height = 1080;
  // An empty address would count as given, and the default made by joinUrlFor would not step in.
  if (options.joinUrl && options.joinUrl->empty()) throw std::invalid_argument("--join-url needs an address");
  return options;
}

std::string HouseOptions::joinUrlFor(const std::string& serverUrl) {
  const auto scheme = serverUrl.find("://");
  const auto path = serverUrl.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return (path == std::string::npos ? serverUrl : serverUrl.substr(0, path)) + "/";
}

}  // namespace zv
