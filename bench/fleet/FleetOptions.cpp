/*
 * Turns the fleet benchmark's command line into a FleetOptions. One pass over the arguments
 * overwrites the defaults flag by flag, with OptionReader supplying values and checking their
 * ranges. Only after that pass are combinations of flags checked and the load generator's cores
 * worked out, because both depend on flags that may come in any order. Mistakes found here are
 * thrown as UsageError, and so is a request for help.
 */
#include "bench/fleet/FleetOptions.h"

#include "cmd/options/OptionReader.h"

#include <algorithm>
#include <sstream>
#include <thread>

namespace zv::fleet {
namespace {

// Empty parts are dropped, so "a,,b," gives a and b, and "," gives an empty list, which callers
// have to check for. Spaces are kept.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  for (std::string part; std::getline(stream, part, ',');) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

// "0,1" or "2-7" or a mix.
std::vector<int> cores(const std::string& flag, const std::string& text) {
  // "0,2-4" gives 0, 2, 3, 4. Order and duplicates stay as typed: "1,1-2" gives 1, 1, 2.
  std::vector<int> list;
  int count = static_cast<int>(std::thread::hardware_concurrency());
  for (const auto& part : split(text)) {
    auto dash = part.find('-');
    // Without a dash, substr(0, npos) is the whole part, so a single core takes the same path as
    // the start of a range.
    int first = OptionReader::wholeOf<int>(flag, part.substr(0, dash), 0, count - 1);
    // The range's start is the lower limit for its end, which puts "5-3" out of range.
    int last = dash == std::string::npos ? first : OptionReader::wholeOf<int>(flag, part.substr(dash + 1), first, count - 1);
    for (int core = first; core <= last; ++core) list.push_back(core);
  }
  // Reached when the text holds nothing but commas or is empty.
  if (list.empty()) OptionReader::refuse(flag, "a list of cores such as 0,1 or 2-7", text);
  return list;
}

}  // namespace

// Splits at the last colon, so a host may contain colons itself: "::1:8080" gives host "::1" and
// port 8080. A text without a colon or with nothing before its only colon is refused, and port 0
// is outside the accepted range.
TargetAddress TargetAddress::parse(const std::string& flag, const std::string& text) {
  auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) throw UsageError(flag + " wants HOST:PORT, got '" + text + "'");
  return {text.substr(0, colon), OptionReader::wholeOf<std::uint16_t>(flag, text.substr(colon + 1), 1, 65535)};
}

// Written by hand, apart from the flag chain in parse: a flag added or changed there has to be
// changed here too.
const char* FleetOptions::usage() {
  return "usage: zevarinte-fleet [--stores memory,journal,redis] [--phones N] [--seconds S]\n"
         "                       [--find-max [--max-phones N] [--p99-limit MS]] [--vote-storm] [--phone-ids on|off|both]\n"
         "                       [--server-cores 0,1] [--redis-cores 0,1] [--load-cores 2-7] [--per-address N] [--seed N]\n"
         "                       [--server PATH] [--voting FILE] [--json FILE] [-- SERVER-ARGS...]\n"
         "       zevarinte-fleet --target HOST:PORT [--console HOST:PORT] [--phone-hosts NS,...]\n"
         "                       [--at SECONDS:COMMAND]... [--phones N] [--seconds S] [--load-cores 2-7] [--json FILE]\n"
         "  --target       send the phones to this address (a load balancer) instead of a server of its own\n"
         "  --console      the console's and the final checks' server (an operator address; default: the target)\n"
         "  --phone-hosts  run the phones' processes in these network namespaces (ip netns), in turn\n"
         "  --at           run a shell command at that second of the measured window (a fault, a reset)\n";
}

// The path in self is that of the running program; the server is looked for beside it unless
// --server names another.
FleetOptions FleetOptions::parse(const std::vector<std::string>& args, const std::filesystem::path& self) {
  FleetOptions options;
  options.serverBinary = self.parent_path() / "zevarinte-server";
  options.votingFile = std::filesystem::path(ZEVARINTE_ASSET_DIR) / "voting.json";
  // Remembers an explicit --load-cores, since the default can be derived only when the server's
  // and redis's cores are known.
  bool loadGiven = false;
  OptionReader in(args);
  while (auto flag = in.next()) {
    if (flag == "--stores") {
      // The list given replaces the default stores instead of adding to them; if the flag is
      // repeated, the last one counts.
      options.stores.clear();
      for (const auto& name : split(in.value())) {
        try {
          options.stores.push_back(parseStore(name));
        } catch (const std::invalid_argument& error) {
          // Rethrown as UsageError, so the caller sees a bad store name as the same kind of
          // mistake as any other bad flag.
          throw UsageError(error.what());
        }
      }
      if (options.stores.empty()) throw UsageError("--stores needs at least one of memory, journal, redis");
    } else if (flag == "--phones") {
      options.phones = in.whole<int>(1, 1'000'000);
    } else if (flag == "--seconds") {
      options.measuredSeconds = in.whole<int>(3, 3600);
    } else if (flag == "--find-max") {
      options.findMax = true;
    } else if (flag == "--max-phones") {
      options.maxPhones = in.whole<int>(1, 1'000'000);
    } else if (flag == "--p99-limit") {
      options.p99LimitMs = in.whole<int>(1, 60'000);
    } else if (flag == "--vote-storm") {
      options.voteStorm = true;
    } else if (flag == "--phone-ids") {
      const std::string mode = in.value();
      // The result is a list of settings: "both" holds two, without ids first and with ids second.
      if (mode == "on") options.phoneIds = {true};
      else if (mode == "off") options.phoneIds = {false};
      else if (mode == "both") options.phoneIds = {false, true};
      else in.refuse("on, off or both", mode);
    } else if (flag == "--server-cores") {
      options.serverCores = cores(*flag, in.value());
    } else if (flag == "--redis-cores") {
      options.redisCores = cores(*flag, in.value());
    } else if (flag == "--load-cores") {
      options.loadCores = cores(*flag, in.value());
      loadGiven = true;
    } else if (flag == "--per-address") {
      options.phonesPerAddress = in.whole<int>(1, 60'000);
    } else if (flag == "--seed") {
      options.seed = in.whole<std::uint64_t>(0, UINT64_MAX);
    } else if (flag == "--server") {
      options.serverBinary = in.value();
    } else if (flag == "--voting") {
      options.votingFile = in.value();
    } else if (flag == "--json") {
      options.jsonReport = in.value();
    } else if (flag == "--target") {
      options.target = TargetAddress::parse(*flag, in.value());
    } else if (flag == "--console") {
      options.console = TargetAddress::parse(*flag, in.value());
    } else if (flag == "--phone-hosts") {
      options.phoneHosts = split(in.value());
      if (options.phoneHosts.empty()) throw UsageError("--phone-hosts wants network namespace names");
    } else if (flag == "--at") {
      try {
        // Unlike the flags that overwrite their value, each --at adds one more command to the
        // list.
        options.commands.push_back(TimedCommand::parse(in.value()));
      } catch (const std::invalid_argument& error) {
        throw UsageError(error.what());
      }
    } else if (flag == "--help" || flag == "-h") {
      // Help leaves through the same exception as a mistake, but with an empty message.
      throw UsageError("");
    } else if (flag == "--") {
      // What follows "--" is kept for the server and not matched against the flags above.
      options.serverArguments = in.rest();
    } else {
      in.unknown();
    }
  }
  // Checked after the loop, so --console may stand before --target on the command line.
  if (!options.target && (options.console || !options.phoneHosts.empty())) {
    throw UsageError("--console and --phone-hosts go with --target");
  }
  if (options.target && (options.findMax || options.voteStorm)) {
    throw UsageError("--target measures one fleet size on the paced show; --find-max and --vote-storm start servers of their own");
  }
  // With a target no server is started here, so its cores are given up. This must come before the
  // step below, which then counts them as free for the load.
  if (options.target) options.serverCores.clear();
  if (!loadGiven) {
    int count = static_cast<int>(std::thread::hardware_concurrency());
    for (int core = 0; core < count; ++core) {
      // On eight cores, with the server on 0,1 and redis on 2, the load gets 3 to 7. Cores given
      // with --load-cores skip this step, so they may overlap the others.
      auto used = [&](const std::vector<int>& list) { return std::find(list.begin(), list.end(), core) != list.end(); };
      if (!used(options.serverCores) && !used(options.redisCores)) {
        options.loadCores.push_back(core);
      }
    }
    // When the server and redis leave no core free, the load shares the server's cores.
    if (options.loadCores.empty()) options.loadCores = options.serverCores;
  }
  return options;
}

}  // namespace zv::fleet
