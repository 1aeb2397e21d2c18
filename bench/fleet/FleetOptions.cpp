#include "bench/fleet/FleetOptions.h"

#include "cmd/options/OptionReader.h"

#include <algorithm>
#include <sstream>
#include <thread>

namespace zv::fleet {
namespace {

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
  std::vector<int> list;
  int count = static_cast<int>(std::thread::hardware_concurrency());
  for (const auto& part : split(text)) {
    auto dash = part.find('-');
    int first = OptionReader::wholeOf<int>(flag, part.substr(0, dash), 0, count - 1);
    int last = dash == std::string::npos ? first : OptionReader::wholeOf<int>(flag, part.substr(dash + 1), first, count - 1);
    for (int core = first; core <= last; ++core) list.push_back(core);
  }
  if (list.empty()) OptionReader::refuse(flag, "a list of cores such as 0,1 or 2-7", text);
  return list;
}

}  // namespace

const char* FleetOptions::usage() {
  return "usage: zevarinte-fleet [--stores memory,journal,redis] [--phones N] [--seconds S]\n"
         "                       [--find-max [--max-phones N] [--p99-limit MS]] [--vote-storm] [--phone-ids on|off|both]\n"
         "                       [--server-cores 0,1] [--redis-cores 0,1] [--load-cores 2-7] [--per-address N] [--seed N]\n"
         "                       [--server PATH] [--voting FILE] [--json FILE] [-- SERVER-ARGS...]\n";
}

FleetOptions FleetOptions::parse(const std::vector<std::string>& args, const std::filesystem::path& self) {
  FleetOptions options;
  options.serverBinary = self.parent_path() / "zevarinte-server";
  options.votingFile = std::filesystem::path(ZEVARINTE_ASSET_DIR) / "voting.json";
  bool loadGiven = false;
  OptionReader in(args);
  while (auto flag = in.next()) {
    if (flag == "--stores") {
      options.stores.clear();
      for (const auto& name : split(in.value())) {
        try {
          options.stores.push_back(parseStore(name));
        } catch (const std::invalid_argument& error) {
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
    } else if (flag == "--help" || flag == "-h") {
      throw UsageError("");
    } else if (flag == "--") {
      options.serverArguments = in.rest();
    } else {
      in.unknown();
    }
  }
  if (!loadGiven) {
    int count = static_cast<int>(std::thread::hardware_concurrency());
    for (int core = 0; core < count; ++core) {
      auto used = [&](const std::vector<int>& list) { return std::find(list.begin(), list.end(), core) != list.end(); };
      if (!used(options.serverCores) && !used(options.redisCores)) {
        options.loadCores.push_back(core);
      }
    }
    if (options.loadCores.empty()) options.loadCores = options.serverCores;
  }
  return options;
}

}  // namespace zv::fleet
