#pragma once
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/fleet/ServerUnderTest.h"
#include "cmd/options/OptionReader.h"

namespace zv::fleet {

// A bad command line: zv::UsageError, the one of every program.
using zv::UsageError;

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

  static FleetOptions parse(const std::vector<std::string>& args, const std::filesystem::path& self);
  static const char* usage();
};

}  // namespace zv::fleet
