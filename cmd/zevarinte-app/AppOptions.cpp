/*
 * Turns the argument list into an AppOptions value and holds the help text. parse walks the flags
 * once through an OptionReader and stores each value in its field; flags whose value has inner
 * structure go through the small helpers first. A malformed value or unknown flag leaves by
 * exception, so a caller gets a complete set of options or none. Checks that depend on several
 * options together are left to callers, as readPhones does for light phones.
 */
#include "AppOptions.h"

#include <limits>

#include "cmd/options/OptionReader.h"
#include "engine/NumberText.h"
#include "platform/push/PushClient.h"

namespace zv {
namespace {

// Splits at the first 'x': "540x960" gives width "540" and height "960", each a whole number from
// 100 to 8192. refuse must not return, since the substr calls below count on x being a real
// position.
void parseWindow(const std::string& text, AppOptions& options) {
  const auto x = text.find('x');
  if (x == std::string::npos) OptionReader::refuse("--window", "WIDTHxHEIGHT, such as 540x960", text);
  options.windowWidth = static_cast<int>(OptionReader::wholeOf("--window width", text.substr(0, x), 100, 8192));
  options.windowHeight = static_cast<int>(OptionReader::wholeOf("--window height", text.substr(x + 1), 100, 8192));
}

// An empty result from numberPair means the text is not two numbers around a comma. The
// dereference after the check relies on refuse leaving by exception.
std::pair<int, int> parsePosition(const std::string& text) {
  auto position = numberPair(text, ',');
  if (!position) OptionReader::refuse("--window-at", "X,Y, such as 1290,0", text);
  return *position;
}

// Cuts at the first colon, because the time has none while the file name may: "12.5:out/a:b.png"
// gives 12.5 and "out/a:b.png". An empty file name is refused here; the time, with 0 as its
// minimum, is left to numberOf.
AppOptions::Screenshot parseScreenshot(const std::string& text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos || colon + 1 == text.size()) {
    OptionReader::refuse("--screenshot-at", "T:FILE (app seconds, then the PNG to write)", text);
  }
  return {OptionReader::numberOf("--screenshot-at", text.substr(0, colon), 0), text.substr(colon + 1)};
}

// Cuts at the last colon, the reverse of parseScreenshot, because here the path comes first and
// may hold colons itself: "/tmp/a:b:3" gives the file "/tmp/a:b" and slot 3.
AppOptions::FollowedClock parseFollowedClock(const std::string& text) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) {
    OptionReader::refuse("--follow-clock", "FILE:SLOT (the clock link and this phone's slot)", text);
  }
  return {text.substr(0, colon), static_cast<int>(OptionReader::wholeOf("--follow-clock slot", text.substr(colon + 1), 1, 65535))};
}

}  // namespace

// One literal with static lifetime, so nobody frees it. The --help run prints it on standard
// output, and main prints it on standard error after an std::invalid_argument. Defaults such as
// 540x960 and seed 1 are repeated from AppOptions.h by hand, so change both together.
const char* AppOptions::usage() {
  return "usage: zevarinte-app [--server URL] [--camera SOURCE] [--frame-time S] [--voting FILE] [--push URL]\n"
         "                     [--data DIR] [--window WxH] [--window-at X,Y] [--fps N]\n"
         "       zevarinte-app --headless [the same] [--time-scale X] [--run-for S] [--screenshot-at T:FILE]...\n"
         "                     [--input FILE] [--voter first|second|random|none] [--ack-alerts] [--seed N]\n"
         "  --server URL         the show server's script (else $ZEVARINTE_SERVER_URL, else the loopback default)\n"
         "  --camera SOURCE      v4l2[:DEVICE] (default), file:PATH, frames:DIR, script:FILE, denied, none\n"
         "  --frame-time S       how long each picture of a frames:DIR camera shows (default 1/30 s)\n"
         "  --voting FILE        the voting file (default: the authored one)\n"
         "  --push URL           MQTT broker mqtt://HOST:PORT for push notifications (else the setting, else off)\n"
         "  --data DIR           the app's data folder: settings, image cache (default: the user's data folder)\n"
         "  --window WxH         window size (default 540x960; the screen is 1080x1920 scaled to fit)\n"
         "  --window-at X,Y      where the window's top left corner goes (default: centred)\n"
         "  --fps N              frames a second (default 60)\n"
         "  --headless           no window; pictures only for --screenshot-at\n"
         "  --time-scale X       app seconds per real second on the virtual clock; 0 = as fast as possible\n"
         "  --run-for S          stop after S app seconds (exit 0)\n"
         "  --screenshot-at T:FILE  a PNG of the whole 1080x1920 screen at app time T; repeatable\n"
         "  --input FILE         timed actions, one a line: \"T tap NAME\", \"T tap X Y\", \"T back\"\n"
         "  --voter WHICH        a simulated audience member votes: first, second, random or none (default)\n"
         "  --ack-alerts         the simulated member presses each alert's button\n"
         "  --seed N             seed of the simulated member's pauses and choices (default 1)\n"
         "  --follow-clock FILE:SLOT  run on the clock of the link FILE (the rehearsal's console), never past\n"
         "                       it, publishing this phone's time in SLOT\n"
         "  --light-phones FILE  many phones in this process, nothing drawn: one a line of FILE, each line that\n"
         "                       phone's options (--seed, --data, --camera, --voter ...); with --follow-clock\n"
         "                       their slowest time is published; each log line starts with #N, the line's number from 0\n"
         "The back key (Escape) quits.\n";
}

AppOptions AppOptions::parse(const std::vector<std::string>& args) {
  // Fields not named on the command line keep their initializers. The optional ones stay empty,
  // which differs from giving the default: any --time-scale, even 1, makes a window run use the
  // virtual clock.
  AppOptions options;
  OptionReader in(args);
  // A flag given twice overwrites its earlier value, except --screenshot-at, which adds to a list.
  // --help only sets a field, so the flags after it are still checked.
  while (auto flag = in.next()) {
    if (flag == "--server") options.server = in.value();
    else if (flag == "--camera") options.camera = in.value();
    else if (flag == "--frame-time") options.frameTime = in.number(0, false);
    else if (flag == "--voting") options.voting = in.value();
    else if (flag == "--push") {
      options.push = in.value();
      // Called only for its check; the result is dropped and the text itself is kept.
      PushClient::parseBrokerUrl(options.push);  // throws std::invalid_argument, saying why
    } else if (flag == "--data") options.data = in.value();
    else if (flag == "--window") parseWindow(in.value(), options);
    else if (flag == "--window-at") options.windowAt = parsePosition(in.value());
    else if (flag == "--fps") options.fps = in.whole<int>(1, 240);
    else if (flag == "--headless") options.headless = true;
    else if (flag == "--time-scale") options.timeScale = in.number(0);
    else if (flag == "--run-for") options.runFor = in.number(0);
    else if (flag == "--screenshot-at") options.screenshots.push_back(parseScreenshot(in.value()));
    else if (flag == "--input") options.input = in.value();
    else if (flag == "--voter") {
      const std::string which = in.value();
      auto voter = SimulatedAudience::parseVoter(which);
      // The word is read into a variable first, so that the refusal can quote it.
      if (!voter) in.refuse("first, second, random or none", which);
      options.voter = *voter;
    } else if (flag == "--ack-alerts") options.ackAlerts = true;
    else if (flag == "--seed") options.seed = in.whole<std::uint32_t>(0, std::numeric_limits<std::uint32_t>::max());
    else if (flag == "--follow-clock") options.followClock = parseFollowedClock(in.value());
    else if (flag == "--light-phones") options.lightPhones = in.value();
    else if (flag == "--help" || flag == "-h") options.help = true;
    else in.unknown();
  }
  return options;
}

}  // namespace zv
