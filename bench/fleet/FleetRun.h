#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/fleet/PhoneWorker.h"
#include "bench/fleet/ServerUnderTest.h"
#include "bench/fleet/ShowPlan.h"
#include "bench/fleet/TimedCommand.h"

namespace zv::fleet {

struct FleetSetup {
  ServerSetup server;
  std::vector<int> loadCores;
  int phonesPerAddress = 500;   // the server caps connections per address; stay well under it
  int phonesPerProcess = 15000; // each process has its own open-file limit
  double warmupSeconds = 2;
  std::uint64_t seed = 1;
  std::vector<std::string> voteKeys;
  // Another deployment instead of a server of the fleet's own (see FleetOptions).
  std::optional<std::pair<std::string, std::uint16_t>> target, console;
  std::vector<std::string> phoneHosts;
  std::vector<TimedCommand> commands;
  bool phoneIds = false;  // the phones send their ids (X-Zevarinte-Phone), as the app does
};

struct RunResult {
  StoreKind store = StoreKind::Memory;
  bool phoneIds = false;
  int phones = 0;
  ShowPlan plan;
  WorkerResult fleet;
  double serverCpuSeconds = 0;
  long peakResidentKib = 0, redisResidentKib = 0;
  std::map<std::string, std::uint64_t> votesCounted;
  std::vector<int> clueSet;
  bool votesConsistent = false;  // every vote answered "OK" is counted
  bool cluesConsistent = false;  // every clue answered "OK" is in the set
  double countedAfterLastAnswer = -1;  // vote storm: seconds from the last vote answer until all were counted
  std::string failure;           // why the run could not be made, when it could not

  // What the server spent on one request, in microseconds of CPU.
  double cpuMicrosPerRequest() const {
    return fleet.requests ? serverCpuSeconds * 1e6 / static_cast<double>(fleet.requests) : 0.0;
  }
  double p99Ms() const { return static_cast<double>(fleet.latency.quantile(0.99)) / 1000.0; }
  // A vote storm's goal: every vote answered "OK" counted within `seconds` of the last answer.
  bool stormCountedWithin(double seconds) const {
    return failure.empty() && fleet.errors.total() == 0 && votesConsistent && countedAfterLastAnswer >= 0 &&
           countedAfterLastAnswer <= seconds;
  }
  bool keptEverything() const { return failure.empty() && votesConsistent && cluesConsistent; }
  // The last second of the window with an error, -1 for none.
  long lastErrorSecond() const {
    for (auto i = static_cast<long>(fleet.errorsBySecond.size()) - 1; i >= 0; --i) {
      if (fleet.errorsBySecond[static_cast<std::size_t>(i)] > 0) return i;
    }
    return -1;
  }
  bool servedAgainBefore(double second) const { return static_cast<double>(lastErrorSecond()) < second; }
  bool held(double p99LimitMs) const {
    return failure.empty() && fleet.errors.total() == 0 && votesConsistent && cluesConsistent && p99Ms() <= p99LimitMs;
  }
};

// One measurement: a fresh server with the store, the fleet of phones and the console following
// the plan, then the checks against the server's own counts and set.
RunResult runFleet(StoreKind store, int phones, const ShowPlan& plan, const FleetSetup& setup);

// The most phones one server process can hold: its open-file limit less a margin for the
// listener, the store and the console.
int phonesTheServerCanOpen();

}  // namespace zv::fleet
