#include "RehearseOptions.h"

#include "cmd/options/OptionReader.h"

namespace zv::rehearse {

const char* RehearseOptions::usage() {
  return "usage: zevarinte rehearse [--phones N] [--time-scale X] [--seed S] [--window] [--report FILE]\n"
         "                          [--keep DIR] [--fps N] [--house] [--flaky-network]\n"
         "Runs a whole show on this machine: the show server, the console playing the cue sheet and N\n"
         "headless phones (default 20) that scan, vote and answer alerts; prints what happened and\n"
         "exits 0 only when the show was consistent. --time-scale: console and phones run that many\n"
         "times real time (default 20); --fps: the phones' frames per app second (default 10);\n"
         "--report FILE: the report as JSON too; --keep DIR: the folder for logs, journal and pictures\n"
         "(kept; otherwise a temporary folder, removed); --window: the console's and one phone's\n"
         "windows, in real time; --house: the house screen beside the show (with --window in a window of\n"
         "its own; otherwise headless, keeping each panel's last picture in the folder's house/);\n"
         "--flaky-network: a relay between every phone and the server that drops each phone's link\n"
         "for a few seconds now and then and holds some answers back.\n";
}

RehearseOptions RehearseOptions::parse(const std::vector<std::string>& args) {
  RehearseOptions options;
  OptionReader in(args);
  while (auto flag = in.next()) {
    if (flag == "--phones") options.phones = in.whole<int>(0, 500);
    else if (flag == "--time-scale") options.timeScale = in.numberIn(0.1, 1000.0);
    else if (flag == "--seed") options.seed = in.whole<unsigned>(0, 1000000000u);
    else if (flag == "--window") options.window = true;
    else if (flag == "--report") options.report = in.value();
    else if (flag == "--keep") options.keep = in.value();
    else if (flag == "--fps") options.phoneFps = in.whole<int>(1, 240);
    else if (flag == "--house") options.house = true;
    else if (flag == "--flaky-network") options.flakyNetwork = true;
    else if (flag == "--help" || flag == "-h") options.help = true;
    else in.unknown();
  }
  return options;
}

}  // namespace zv::rehearse
