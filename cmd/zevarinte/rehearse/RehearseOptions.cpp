#include "RehearseOptions.h"

#include <stdexcept>

#include "engine/NumberText.h"

namespace zv::rehearse {
namespace {

template <class T>
T number(const std::string& flag, const std::string& text, T minimum, T maximum) {
  const auto value = wholeNumber<T>(text);
  if (!value || !(*value >= minimum && *value <= maximum)) {
    throw std::invalid_argument(flag + " needs a number from " + std::to_string(minimum) + " to " + std::to_string(maximum) +
                                ", not \"" + text + "\"");
  }
  return *value;
}

}  // namespace

const char* RehearseOptions::usage() {
  return "usage: zevarinte rehearse [--phones N] [--time-scale X] [--seed S] [--window] [--report FILE]\n"
         "                          [--keep DIR] [--fps N] [--house]\n"
         "Runs a whole show on this machine: the show server, the console playing the cue sheet and N\n"
         "headless phones (default 20) that scan, vote and answer alerts; prints what happened and\n"
         "exits 0 only when the show was consistent. --time-scale: console and phones run that many\n"
         "times real time (default 20); --fps: the phones' frames per app second (default 10);\n"
         "--report FILE: the report as JSON too; --keep DIR: the folder for logs, journal and pictures\n"
         "(kept; otherwise a temporary folder, removed); --window: the console's and one phone's\n"
         "windows, in real time; --house: the house screen beside the show (with --window in a window of\n"
         "its own; otherwise headless, keeping each panel's last picture in the folder's house/).\n";
}

RehearseOptions RehearseOptions::parse(const std::vector<std::string>& args) {
  RehearseOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) throw std::invalid_argument(flag + " needs a value");
      return args[++i];
    };
    if (flag == "--phones") options.phones = number<int>(flag, value(), 0, 500);
    else if (flag == "--time-scale") options.timeScale = number<double>(flag, value(), 0.1, 1000.0);
    else if (flag == "--seed") options.seed = number<unsigned>(flag, value(), 0, 1000000000u);
    else if (flag == "--window") options.window = true;
    else if (flag == "--report") options.report = value();
    else if (flag == "--keep") options.keep = value();
    else if (flag == "--fps") options.phoneFps = number<int>(flag, value(), 1, 240);
    else if (flag == "--house") options.house = true;
    else if (flag == "--help" || flag == "-h") options.help = true;
    else throw std::invalid_argument("unknown argument \"" + flag + "\"");
  }
  return options;
}

}  // namespace zv::rehearse
