/*
 * Turns the words after the rehearse command into one RehearseOptions value and holds the help
 * text for them. parse reads the flags in a single pass, then settles the settings that depend on
 * each other, since flags may come in any order. A drawn-phone count above the phone count ends in
 * std::invalid_argument, and asking for help only sets a field, leaving the printing to the
 * caller.
 */
#include "RehearseOptions.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "cmd/options/OptionReader.h"

namespace zv::rehearse {

// The limits and defaults are typed into the text, not built from kMaxPhones and
// kMaxBrowserPhones, so a change to either must be repeated here.
const char* RehearseOptions::usage() {
  return "usage: zevarinte rehearse [--phones N] [--drawn-phones N] [--phones-per-process N] [--time-scale X]\n"
         "                          [--seed S] [--window] [--report FILE] [--keep DIR] [--fps N] [--house]\n"
         "                          [--flaky-network] [--restart-in-votes N] [--browser-phones N]\n"
         "Runs a whole show on this machine: the show server, the console playing the cue sheet and an\n"
         "audience of N phones (default 20, at most 5000) that scan, vote and answer alerts; prints what\n"
         "happened and exits 0 only when the show was consistent. The phones run the real app on the\n"
         "console's clock: light phones (nothing drawn) many to a process (--phones-per-process, default\n"
         "250), and --drawn-phones of them (default 0) as whole app processes drawing their frames.\n"
         "--time-scale: the console runs that many times real time (default 20), waiting for the slowest\n"
         "phone; --fps: the phones' frames per app second (default 10); --report FILE: the report as\n"
         "JSON too; --keep DIR: a new or empty folder for logs, journal and pictures (kept; otherwise a\n"
         "temporary folder, removed); --window: the console's and phone 0's windows, in real time;\n"
         "--house: the house screen beside the show (with --window in a window of its own; otherwise\n"
         "headless, keeping each panel's last picture in the folder's house/); --flaky-network: a relay between\n"
         "the phones and the server that drops each link for a few seconds now and then and holds some\n"
         "answers back (a light-phone process shares one relay); --restart-in-votes N: in each vote, N phones drawn by\n"
         "--seed (default a tenth of them) are restarted once they have voted, and must come back showing\n"
         "their vote made, sending nothing.\n"

         "--browser-phones N: N more phones (at most 20) that are the browser app (bash scripts/build-web.sh)\n"
         "in headless Chromium pages over HTTPS, each with a fake camera showing a clue; they run on the\n"
         "real clock, so the time scale is held at 20 at most.\n";
}

RehearseOptions RehearseOptions::parse(const std::vector<std::string>& args) {
  // The drawn count stays in an optional until the loop ends, so that an explicit 0 can be told
  // from a flag that was not given.
  RehearseOptions options;
  std::optional<int> drawn;
  OptionReader in(args);
  while (auto flag = in.next()) {
    // A flag with a value takes it from the same reader inside its own branch, so the next turn
    // starts at the following flag. A repeated flag overwrites the earlier value. --help does not
    // stop the loop: later flags are still read and the check below still applies.
    if (flag == "--phones") options.phones = in.whole<int>(0, kMaxPhones);
    else if (flag == "--drawn-phones") drawn = in.whole<int>(0, kMaxPhones);
    else if (flag == "--phones-per-process") options.phonesPerProcess = in.whole<int>(1, kMaxPhones);
    else if (flag == "--time-scale") options.timeScale = in.numberIn(0.1, 1000.0);
    else if (flag == "--seed") options.seed = in.whole<unsigned>(0, 1000000000u);
    else if (flag == "--window") options.window = true;
    else if (flag == "--report") options.report = in.value();
    else if (flag == "--keep") options.keep = in.value();
    else if (flag == "--fps") options.phoneFps = in.whole<int>(1, 240);
    else if (flag == "--house") options.house = true;
    else if (flag == "--flaky-network") options.flakyNetwork = true;
    else if (flag == "--restart-in-votes") options.restartInVotes = in.whole<int>(0, kMaxPhones);
    else if (flag == "--browser-phones") options.browserPhones = in.whole<int>(0, kMaxBrowserPhones);
    else if (flag == "--help" || flag == "-h") options.help = true;
    else in.unknown();
  }
  // This has to wait for the whole command line: --drawn-phones 30 --phones 40 is accepted, though
  // 30 is above the default of 20 phones.
  if (drawn && *drawn > options.phones) {
    throw std::invalid_argument("--drawn-phones " + std::to_string(*drawn) + " is more than the " +
                                std::to_string(options.phones) + " phones of --phones");
  }
  // The window shows phone 0, which must then be drawn.
  options.drawnPhones = drawn.value_or(options.window && options.phones > 0 ? 1 : 0);
  // Covers an explicit --drawn-phones 0 with --window, which value_or passes through as 0 and this
  // raises to 1. With --phones 0 there is no phone 0 to show, so the count stays 0.
  if (options.window && options.phones > 0) options.drawnPhones = std::max(options.drawnPhones, 1);
  return options;
}

}  // namespace zv::rehearse
