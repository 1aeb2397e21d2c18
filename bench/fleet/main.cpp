// zevarinte-fleet: paced simulated phones and a console against a show server it starts, the same
// fleet against each store in one run. See bench/fleet/run.sh and the README's benchmark section.
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iomanip>
#include <iostream>
#include <nlohmann/json.hpp>

#include "bench/fleet/FindMax.h"
#include "bench/fleet/FleetOptions.h"
#include "bench/fleet/FleetReport.h"
#include "bench/fleet/FleetRun.h"

using namespace zv::fleet;

namespace {

// Only the first entry of VotingGroup is read, in file order. The at() calls throw on a missing
// key or an empty group list, and parse throws on malformed text, so main ends with exit code 1
// before a run starts. An empty Element list gives an empty result.
std::vector<std::string> firstGroupKeys(const std::filesystem::path& voting) {
  std::ifstream file(voting);
  if (!file) throw std::runtime_error("cannot read the voting file " + voting.string());
  auto json = nlohmann::json::parse(file);
  std::vector<std::string> keys;
  for (const auto& element : json.at("VotingGroup").at(0).at("Element")) keys.push_back(element.at("VotableDBField"));
  return keys;
}

}  // namespace

int main(int argc, char** argv) {
  // With the default action, one write to a connection or pipe whose other end has closed would
  // end the whole process. Ignored, such a write fails with EPIPE instead.
  signal(SIGPIPE, SIG_IGN);
  FleetOptions options;
  try {
    options = FleetOptions::parse({argv + 1, argv + argc}, std::filesystem::absolute(argv[0]));
  } catch (const UsageError& error) {
    // An empty message marks a request for the usage text, which goes to standard output with exit
    // code 0. Any other message is an error, with exit code 2.
    if (*error.what() == '\0') {
      std::cout << FleetOptions::usage();
      return 0;
    }
    std::cerr << "zevarinte-fleet: " << error.what() << "\n" << FleetOptions::usage();
    return 2;
  }
  // One server process cannot hold more connections than its open-file limit allows.
  bool cappedByFiles = !options.target && options.maxPhones >= phonesTheServerCanOpen();
  // The ceiling is lowered first, then the starting size to that ceiling. With a limit of 1000, a
  // maximum of 5000 and 2000 phones, both become 1000. A given target keeps its sizes, as the
  // limit worked out here is not that of its server.
  if (!options.target) {
    options.maxPhones = std::min(options.maxPhones, phonesTheServerCanOpen());
    options.phones = std::min(options.phones, options.maxPhones);
  }
  try {
    FleetSetup setup;
    setup.server.serverBinary = options.serverBinary;
    // The process id keeps the folders of two runs on one machine apart. The folder is removed
    // once the last measurement is done.
    setup.server.workFolder = std::filesystem::temp_directory_path() / ("zevarinte-fleet-" + std::to_string(getpid()));
    setup.server.cores = options.serverCores;
    setup.server.redisCores = options.redisCores;
    setup.server.extraArguments = options.serverArguments;
    setup.loadCores = options.loadCores;
    setup.phonesPerAddress = options.phonesPerAddress;
    setup.seed = options.seed;
    setup.voteKeys = firstGroupKeys(options.votingFile);
    if (options.target) setup.target = std::pair{options.target->host, options.target->port};
    if (options.console) setup.console = std::pair{options.console->host, options.console->port};
    setup.phoneHosts = options.phoneHosts;
    setup.commands = options.commands;
    // Another deployment is measured once, as it stands.
    if (options.target) options.stores = {StoreKind::Redis};
    ShowPlan plan;
    plan.measuredSeconds = options.measuredSeconds;
    plan.voteStorm = options.voteStorm;

    if (options.target) {
      std::cout << "target " << options.target->host << ":" << options.target->port << ", console "
                << (options.console ? options.console->host + ":" + std::to_string(options.console->port) : "the target")
                << ", " << options.phoneHosts.size() << " phone hosts, " << options.measuredSeconds << " s measured\n";
    } else {
      std::cout << "server cores " << options.serverCores.size() << ", load cores " << options.loadCores.size()
                << ", " << options.measuredSeconds << " s measured per size"
                << (options.voteStorm ? ", vote storm (every phone votes within 2 s)" : ", paced phones")
                << "; the server can hold at most " << phonesTheServerCanOpen() << " connections (open-file limit)\n";
    }
    printRunHeader(std::cout);
    nlohmann::json report{{"serverCores", options.serverCores.size()}, {"loadCores", options.loadCores.size()},
                          {"runs", nlohmann::json::array()}};
    // Holds setup and plan by reference, so a change to setup.phoneIds made before a call applies
    // to that run. Both must outlive the lambda.
    auto measure = [&](StoreKind store, int phones) { return runFleet(store, phones, plan, setup); };
    // Flushed after each run, so that progress shows during a long series even when the output
    // goes to a file. The same run is added to the JSON report, tries that were repeated included.
    auto show = [&](const RunResult& run, bool retry) {
      printRun(std::cout, run, retry ? "tried again" : "");
      if (options.target) printTimeline(std::cout, run);
      std::cout.flush();
      auto json = runJson(run);
      json["triedAgain"] = retry;
      report["runs"].push_back(json);
    };
    std::vector<RunResult> results;
    if (options.findMax) {
      // One search for each id setting over all the stores. phoneIds must be set before
      // search.run, because measure reads it from setup when the search calls it.
      for (bool ids : options.phoneIds) {
        setup.phoneIds = ids;
        FindMax search({options.phones, options.maxPhones, options.p99LimitMs}, measure, show);
        auto found = search.run(options.stores);
        results.insert(results.end(), found.begin(), found.end());
      }
    } else {
      // Without and with ids one after the other, store by store, so a noisy spell falls on both.
      for (auto store : options.stores) {
        for (bool ids : options.phoneIds) {
          setup.phoneIds = ids;
          results.push_back(measure(store, options.phones));
          show(results.back(), false);
        }
      }
    }
    std::filesystem::remove_all(setup.server.workFolder);

    bool allHeld = true;
    // Finds the first memory-store run with the same id setting, so that a ratio compares like
    // with like. For a memory run this can be the run itself. The pointer goes into results, which
    // must not grow from here on.
    auto memoryOf = [&](const RunResult& run) -> const RunResult* {
      for (const auto& other : results) {
        if (other.store == StoreKind::Memory && other.phoneIds == run.phoneIds) return &other;
      }
      return nullptr;
    };
    // Gives the counterpart on the same store for a run with ids. A run without ids gets null, and
    // so does one whose counterpart was not measured.
    auto withoutIds = [&](const RunResult& run) -> const RunResult* {
      for (const auto& other : results) {
        if (other.store == run.store && !other.phoneIds && run.phoneIds) return &other;
      }
      return nullptr;
    };
    for (const auto& result : results) {
      // One run that fails its test makes the whole outcome false. Storm runs are tested on how
      // soon the votes were counted, paced runs on the p99 limit.
      allHeld = allHeld && (options.voteStorm ? result.stormCountedWithin(1.0) : result.held(options.p99LimitMs));
    }
    std::cout << "\n";
    if (options.target && !options.commands.empty()) {
      // A run with faults put in is judged on what it kept and on whether the phones were served
      // again by its end, not on its latency.
      const auto& run = results.back();
      // Replaces the verdict of the loop above instead of adding to it, so a high latency during
      // the faults does not fail the run. With 60 measured seconds, the bound passed is second 58.
      allHeld = run.keptEverything() && run.servedAgainBefore(run.plan.measuredSeconds - 2);
      std::cout << "target: " << (run.keptEverything() ? "no answered vote or clue lost" : "answered votes or clues LOST")
                << ", last error in second " << run.lastErrorSecond() << " of " << run.plan.measuredSeconds
                << (allHeld ? "" : " - NOT served again by the end") << "\n";
    }
    for (const auto& result : results) {
      // The line for the target above is the whole summary of such a run, so the per-run lines are
      // left out.
      if (options.target && !options.commands.empty()) break;
      if (options.voteStorm) {
        printStormSummary(std::cout, result);
        continue;
      }
      const RunResult* memory = memoryOf(result);
      // A run over the p99 limit prints 0 phones, whatever size it was measured at. 2000 phones
      // that miss the limit read as "held 0 phones", followed by the p99 that was measured.
      std::cout << runName(result) << ": "
                << (options.findMax ? "largest audience held " : "held ") << (result.held(options.p99LimitMs) ? result.phones : 0)
                << " phones (p99 " << result.p99Ms() << " ms)";
      // A ratio is printed only when both runs held, and not for the memory run against itself.
      // 3000 phones against 4000 in memory gives 0.75; the cast keeps the fraction.
      if (memory && memory != &result && memory->held(options.p99LimitMs) && result.held(options.p99LimitMs)) {
        std::cout << ", " << static_cast<double>(result.phones) / memory->phones << " x memory";
      }
      // The two fixed decimals also apply to the figure without ids printed next, so the two can
      // be compared digit by digit.
      std::cout << ", server cpu " << std::fixed << std::setprecision(2) << result.cpuMicrosPerRequest() << " us/request";
      if (const RunResult* before = withoutIds(result)) {
        std::cout << " (without ids " << before->cpuMicrosPerRequest() << ", held " << (before->held(options.p99LimitMs) ? before->phones : 0)
                  << " phones)";
      }
      std::cout << std::defaultfloat;
      // maxPhones is the lowered ceiling here, so the note appears only for a result that reached
      // it.
      if (options.findMax && cappedByFiles && result.phones == options.maxPhones) {
        std::cout << " - the open-file limit, not the server, stopped the fleet here";
      }
      std::cout << "\n";
    }
    if (options.jsonReport) std::ofstream(*options.jsonReport) << report.dump(2) << "\n";
    // A finished search returns 0 whatever sizes it found. A run at a given size returns 1 when
    // the verdict is false, so a script can test it.
    return options.findMax || allHeld ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "zevarinte-fleet: " << error.what() << "\n";
    return 1;
  }
}
