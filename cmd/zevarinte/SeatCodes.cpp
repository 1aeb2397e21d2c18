/*
 * Writes one QR picture per seat, named after the seat. The arguments are parsed first, then the
 * secret is loaded and the whole seats file checked, and only then is the output directory made
 * and filled. The helpers report trouble by throwing, and runSeatCodes turns that into a message
 * and an exit status.
 */
#include "SeatCodes.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <stdexcept>

#include "platform/qr/QrPicture.h"
#include "showserver/SeatTickets.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

struct SeatCodesOptions {
  fs::path seats, secret, out;
};

const char* kUsage = "usage: zevarinte seat-codes --seats FILE --secret FILE --out DIR\n";

// value() moves the loop's own index on to the option's value, so the loop's ++i then goes to the
// next option.
SeatCodesOptions parse(const std::vector<std::string>& args) {
  SeatCodesOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) throw std::invalid_argument(args[i] + " needs a value");
      return args[++i];
    };
    if (args[i] == "--seats") options.seats = value();
    else if (args[i] == "--secret") options.secret = value();
    else if (args[i] == "--out") options.out = value();
    else throw std::invalid_argument("unknown argument '" + args[i] + "'");
  }
  // An option given with an empty value counts as missing too.
  if (options.seats.empty() || options.secret.empty() || options.out.empty()) {
    throw std::invalid_argument("--seats, --secret and --out are all needed");
  }
  return options;
}

// Every seat name of the file, in its order; a bad or repeated name names its line.
std::vector<std::string> readSeats(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read the seats file " + file.string());
  std::vector<std::string> seats;
  std::set<std::string> seen;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // '\r' is among the trimmed characters so that files with Windows line ends read the same: "
    // A12 \r" gives first 2, last 4 and the name A12. Skipped lines still raise number, so
    // messages give the line an editor shows.
    auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    std::string seat = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
    const std::string where = file.string() + ":" + std::to_string(number) + ": ";
    if (!showserver::SeatTickets::isSeatName(seat)) {
      throw std::runtime_error(where + "'" + seat + "' is no seat name (1 to " +
                               std::to_string(showserver::SeatTickets::kMostSeatName) +
                               " letters, digits, '-', '_' or '.')");
    }
    // The name is also the picture's file name, so a repeated seat would overwrite its own picture
    // and leave fewer files than the count printed at the end.
    if (!seen.insert(seat).second) throw std::runtime_error(where + "seat '" + seat + "' given twice");
    seats.push_back(seat);
  }
  if (seats.empty()) throw std::runtime_error("the seats file " + file.string() + " names no seat");
  return seats;
}

}  // namespace

// Gives 2 with the usage text for wrong arguments, 1 when reading or writing fails and 0 when all
// pictures are written.
int runSeatCodes(const std::vector<std::string>& args) {
  SeatCodesOptions options;
  try {
    options = parse(args);
  } catch (const std::invalid_argument& error) {
    std::cerr << "zevarinte seat-codes: " << error.what() << "\n" << kUsage;
    return 2;
  }
  try {
    const auto tickets = showserver::SeatTickets::load(options.secret);
    // Read in full before the directory is created, so a bad line anywhere in the file stops the
    // command with no picture written.
    const auto seats = readSeats(options.seats);
    fs::create_directories(options.out);
    for (const auto& seat : seats) writeQrPng(tickets.codeFor(seat), options.out / (seat + ".png"));
    std::cout << seats.size() << " seat codes written to " << options.out.string() << "\n";
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "zevarinte seat-codes: " << error.what() << "\n";
    return 1;
  }
}

}  // namespace zv
