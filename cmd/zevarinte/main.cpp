// zevarinte: the show's tools, one subcommand each.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "AppScreens.h"
#include "Gallery.h"
#include "HouseCommand.h"
#include "JoinCard.h"
#include "SeatCodes.h"
#include "rehearse/Rehearsal.h"
#include "tester/Tester.h"

namespace {

// run gets the arguments after the subcommand's name, and what it returns is the program's exit
// status. usage repeats the name, since it is printed right after "zevarinte".
struct Command {
  std::string_view name;
  int (*run)(const std::vector<std::string>& args);
  std::string_view usage;
};

// Both main and usage walk this table, so a new entry is enough to make a subcommand run and be
// listed. The first matching name wins.
constexpr Command commands[] = {
    {"gallery", zv::runGallery, "gallery --out FILE.png | --window   one screen of every UI element"},
    {"app-screens", zv::runAppScreens, "app-screens --out DIR   pictures of the companion app's screens"},
    {"rehearse", zv::rehearse::runRehearse,
     "rehearse [--phones N] [--time-scale X] [--seed S] [--window] [--report FILE] [--keep DIR]   a whole show on this machine"},
    {"join-card", zv::runJoinCard, "join-card --url URL --out FILE.png|FILE.pdf   the door's poster: QR code and address of the app"},
    {"house", zv::runHouse,
     "house [--server URL] [--join-url URL] [--window [WxH] | --fullscreen | --headless ...]   the projector's view of the show"},
    {"seat-codes", zv::runSeatCodes,
     "seat-codes --seats FILE --secret FILE --out DIR   one QR code per seat, for one vote per seat"},
    {"tester", zv::runTester, "tester [--server URL] [--headless --input FILE ...]   buttons for trying the show server"},
};

int usage() {
  std::fprintf(stderr, "usage: zevarinte COMMAND [options]\n");
  // A string_view need not end in a zero byte, so its length is passed as the precision, which
  // printf wants as an int.
  for (const auto& command : commands) std::fprintf(stderr, "  zevarinte %.*s\n", int(command.usage.size()), command.usage.data());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string_view name = argv[1];
  for (const auto& command : commands) {
    // With no further arguments argv + 2 equals argv + argc, and the command gets an empty vector.
    if (command.name == name) return command.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "zevarinte: unknown command '%s'\n", argv[1]);
  return usage();
}
