// zevarinte-fleet: paced simulated phones and a console against a show server it starts, the same
// fleet against each store in one run. See bench/fleet/run.sh and the README's benchmark section.
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "bench/fleet/FleetOptions.h"
#include "bench/fleet/FleetReport.h"
#include "bench/fleet/FleetRun.h"

using namespace zv::fleet;

namespace {

std::vector<std::string> firstGroupKeys(const std::filesystem::path& voting) {
  std::ifstream file(voting);
  if (!file) throw std::runtime_error("cannot read the voting file " + voting.string());
  auto json = nlohmann::json::parse(file);
  std::vector<std::string> keys;
  for (const auto& element : json.at("VotingGroup").at(0).at("Element")) keys.push_back(element.at("VotableDBField"));
  return keys;
}

// Raises the fleet by half until a size fails, then narrows the gap twice: the largest size held.
RunResult findMax(StoreKind store, const FleetOptions& options, const ShowPlan& plan, const FleetSetup& setup,
                  nlohmann::json& runs) {
  RunResult best;
  best.store = store;
  best.failure = "no size held";
  int held = 0, failed = 0;
  auto attempt = [&](int phones) {
    auto run = runFleet(store, phones, plan, setup);
    printRun(std::cout, run);
    std::cout.flush();
    runs.push_back(runJson(run));
    bool ok = run.held(options.p99LimitMs);
    if (ok && phones > held) {
      held = phones;
      best = run;
    }
    if (!ok && (failed == 0 || phones < failed)) failed = phones;
    return ok;
  };
  int phones = options.phones;
  while (phones <= options.maxPhones && attempt(phones)) {
    if (phones == options.maxPhones) break;
    phones = std::min(options.maxPhones, phones * 3 / 2);
  }
  for (int step = 0; step < 2 && held > 0 && failed > held && failed - held > held / 20; ++step) {
    attempt(held + (failed - held) / 2);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  FleetOptions options;
  try {
    options = FleetOptions::parse({argv + 1, argv + argc}, std::filesystem::absolute(argv[0]));
  } catch (const UsageError& error) {
    if (*error.what() == '\0') {
      std::cout << FleetOptions::usage();
      return 0;
    }
    std::cerr << "zevarinte-fleet: " << error.what() << "\n" << FleetOptions::usage();
    return 2;
  }
  // One server process cannot hold more connections than its open-file limit allows.
  bool cappedByFiles = options.maxPhones >= phonesTheServerCanOpen();
  options.maxPhones = std::min(options.maxPhones, phonesTheServerCanOpen());
  options.phones = std::min(options.phones, options.maxPhones);
  try {
    FleetSetup setup;
    setup.server.serverBinary = options.serverBinary;
    setup.server.workFolder = std::filesystem::temp_directory_path() / ("zevarinte-fleet-" + std::to_string(getpid()));
    setup.server.cores = options.serverCores;
    setup.server.redisCores = options.redisCores;
    setup.server.extraArguments = options.serverArguments;
    setup.loadCores = options.loadCores;
    setup.phonesPerAddress = options.phonesPerAddress;
    setup.seed = options.seed;
    setup.voteKeys = firstGroupKeys(options.votingFile);
    ShowPlan plan;
    plan.measuredSeconds = options.measuredSeconds;
    plan.voteStorm = options.voteStorm;

    std::cout << "server cores " << options.serverCores.size() << ", load cores " << options.loadCores.size()
              << ", " << options.measuredSeconds << " s measured per size"
              << (options.voteStorm ? ", vote storm (every phone votes within 2 s)" : ", paced phones")
              << "; the server can hold at most " << phonesTheServerCanOpen() << " connections (open-file limit)\n";
    printRunHeader(std::cout);
    nlohmann::json report{{"serverCores", options.serverCores.size()}, {"loadCores", options.loadCores.size()},
                          {"runs", nlohmann::json::array()}};
    std::vector<RunResult> results;
    for (auto store : options.stores) {
      if (options.findMax) {
        results.push_back(findMax(store, options, plan, setup, report["runs"]));
      } else {
        results.push_back(runFleet(store, options.phones, plan, setup));
        printRun(std::cout, results.back());
        report["runs"].push_back(runJson(results.back()));
      }
    }
    std::filesystem::remove_all(setup.server.workFolder);

    bool allHeld = true;
    const RunResult* memory = nullptr;
    for (const auto& result : results) {
      if (result.store == StoreKind::Memory) memory = &result;
      allHeld = allHeld && result.held(options.p99LimitMs);
    }
    std::cout << "\n";
    for (const auto& result : results) {
      std::cout << storeName(result.store) << ": "
                << (options.findMax ? "largest audience held " : "held ") << (result.held(options.p99LimitMs) ? result.phones : 0)
                << " phones (p99 " << result.p99Ms() << " ms)";
      if (memory && memory != &result && memory->held(options.p99LimitMs) && result.held(options.p99LimitMs)) {
        std::cout << ", " << static_cast<double>(result.phones) / memory->phones << " x memory";
      }
      if (options.findMax && cappedByFiles && result.phones == options.maxPhones) {
        std::cout << " - the open-file limit, not the server, stopped the fleet here";
      }
      std::cout << "\n";
    }
    if (options.jsonReport) std::ofstream(*options.jsonReport) << report.dump(2) << "\n";
    return options.findMax || allHeld ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "zevarinte-fleet: " << error.what() << "\n";
    return 1;
  }
}
