#pragma once
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/fleet/ServerUnderTest.h"
#include "bench/fleet/TimedCommand.h"
#include "cmd/options/OptionReader.h"

namespace zv::fleet {

// A bad command line: zv::UsageError, the one of every program.
using zv::UsageError;

// An address the fleet sends to instead of starting its own server: a load balancer, a server.
struct TargetAddress {
  std::string host;
  std::uint16_t port = 0;
  static TargetAddress parse(const std::string& flag, const std::string& text);  // throws UsageError
};

struct FleetOptions {
  std::vector<StoreKind> stores{StoreKind::Memory, StoreKind::Journal, StoreKind::Redis};
  int phones = 5000;
  double measuredSeconds = 20;
  std::vector<int> serverCores{0, 1};
  std::vector<int> loadCores;  // default: every other core
  std::vector<int> redisCores; // default: the server's cores
  bool findMax = false;
  int maxPhones = 200000;
  double p99LimitMs = 50;
  bool voteStorm = false;
  // Whether the phones send their ids: {true} (as the app does), {false} (as before ids), or
  // both, each store measured without and then with them.
  std::vector<bool> phoneIds{true};
  int phonesPerAddress = 500;
  std::uint64_t seed = 1;
  std::filesystem::path serverBinary;
  std::filesystem::path votingFile;
  std::optional<std::filesystem::path> jsonReport;
  std::vector<std::string> serverArguments;
  // Another deployment's show instead of a server of the fleet's own: the phones go to `target`,
  // the console (an operator) and the final checks to `console`, by default the target too.
  std::optional<TargetAddress> target;
  std::optional<TargetAddress> console;
  std::vector<std::string> phoneHosts;  // network namespaces the phones' processes run in
  std::vector<TimedCommand> commands;   // --at SECONDS:COMMAND

  static FleetOptions parse(const std::vector<std::string>& args, const std::filesystem::path& self);
  static const char* usage();
};

}  // namespace zv::fleet
