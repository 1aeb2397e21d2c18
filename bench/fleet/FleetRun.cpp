/*
 * Carries out one measurement. runFleet starts a server or takes the given target, resets it, and
 * forks worker processes that each play a slice of the phones and send their result as JSON
 * through a pipe. Meanwhile the parent acts as the console: it sends the status, starts timed
 * commands, reads the server's CPU use and drains the pipes. Everyone works to one measureStart,
 * fixed before the first fork. Afterwards the merged results are compared with the counts and the
 * set the server reports; a failed worker ends in RunResult::failure, while a failed reset or
 * final query throws.
 */
#include "bench/fleet/FleetRun.h"

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <iostream>
#include <thread>

#include "bench/fleet/HttpExchange.h"
#include "bench/fleet/NetworkNamespace.h"
#include "bench/fleet/PinToCores.h"

namespace zv::fleet {
namespace {
using Clock = std::chrono::steady_clock;

// The clock counts whole ticks, so a fractional number of seconds needs an explicit cast, which
// cuts off what is below a tick.
Clock::duration seconds(double value) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(value));
}

std::vector<std::string> sourceAddresses(int phones, int perAddress) {
  int count = std::max(1, (phones + perAddress - 1) / perAddress);
  std::vector<std::string> addresses;
  for (int i = 0; i < count; ++i) {
    addresses.push_back("127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1));
  }
  return addresses;
}

// The parent's end of one child: output turns -1 once the pipe is at its end, and only then is
// text the whole report.
struct Worker {
  pid_t pid = -1;
  int output = -1;
  std::string text;
};

// Returns in the parent only. The child works on its own copy of share, made by fork, so the
// caller may change and reuse the struct for the next worker.
Worker startWorker(const WorkerShare& share, const std::vector<int>& cores, const std::string& host) {
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(ends[0]);
    pinToCores(cores);
    std::string json;
    try {
      if (!host.empty()) enterNetworkNamespace(host);
      json = runPhones(share).toJson();
    } catch (const std::exception& error) {
      // A leading "!" marks an error text, which no JSON document can begin with; runFleet tests
      // for it.
      json = std::string("!") + error.what();
    }
    // A pipe may take only part of a long report at once, so the loop goes on from where the last
    // write stopped.
    for (std::size_t at = 0; at < json.size();) {
      ssize_t wrote = write(ends[1], json.data() + at, json.size() - at);
      if (wrote <= 0) break;
      at += static_cast<std::size_t>(wrote);
    }
    // Ends the child without running destructors of the objects copied from the parent or flushing
    // output buffers inherited from it.
    _exit(0);
  }
  // The parent must give up the write end, or the read would never meet the end of the file. Doing
  // it before the next fork also keeps later workers from inheriting it.
  close(ends[1]);
  return {pid, ends[0], {}};
}

std::uint64_t votesIn(const nlohmann::json& answer) {
  std::uint64_t total = 0;
  for (const auto& [key, count] : answer.at("VOTES").items()) total += count.get<std::uint64_t>();
  return total;
}

// The console's part: the status once a second, the items once a second; during a vote storm
// also the counts every 20 ms, to see when every vote is in. Meanwhile it collects the workers'
// reports.
class Console {
 public:
  // Ticks begin warmup seconds before the measured start, so the phones get a status while warming
  // up. The client and the plan are held by reference and must outlive the console.
  Console(BlockingClient& server, const ShowPlan& show, Clock::time_point start, double warmup,
          std::vector<TimedCommand> timed)
      : client(server), plan(show), measureStart(start), nextSecond(start - seconds(warmup)), commands(std::move(timed)) {}

  // `server` is null when the fleet runs against another deployment: no CPU figures then.
  void runUntilWorkersEnd(std::vector<Worker>& workers, ServerUnderTest* server, RunResult& result) {
    double cpuStart = -1;
    bool cpuEnded = false;
    auto measureEnd = measureStart + seconds(plan.measuredSeconds);
    while (true) {
      auto now = Clock::now();
      // Taken on the first turn at or after the start, so the CPU spent on connecting and warming
      // up stays out of the difference.
      if (server && cpuStart < 0 && now >= measureStart) cpuStart = server->cpuSeconds();
      if (!cpuEnded && now >= measureEnd) {
        if (server) {
          result.serverCpuSeconds = server->cpuSeconds() - std::max(0.0, cpuStart);
          result.peakResidentKib = server->peakResidentKib();
          result.redisResidentKib = server->redisResidentKib();
        }
        cpuEnded = true;
      }
      runCommandsDue(now);
      // nextSecond advances by a whole second from its old value, not from now, so a late turn
      // doesn't shift the later ones. During the warm-up the time given to statusAt is negative.
      if (now >= nextSecond && now < measureEnd) {
        double show = std::chrono::duration<double>(now - measureStart).count();
        tellStatus(plan.statusAt(show));
        nextSecond += std::chrono::seconds(1);
      }
      // Sampling has no upper bound: it goes on past the window until the workers end, to catch
      // votes counted late.
      if (plan.voteStorm && now >= measureStart) sampleCounts(now);
      std::vector<pollfd> open;
      for (auto& worker : workers) {
        if (worker.output >= 0) open.push_back({worker.output, POLLIN, 0});
      }
      // Both are needed: workers that end early must not cut off the CPU reading at the window's
      // end.
      if (open.empty() && cpuEnded) return;
      auto wake = std::min(nextSecond, now + std::chrono::milliseconds(plan.voteStorm ? 20 : 200));
      // Never below 0, since poll takes a negative timeout as waiting without limit.
      int waitMs = static_cast<int>(std::max<long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count()));
      if (open.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        continue;
      }
      if (poll(open.data(), open.size(), waitMs) <= 0) continue;
      for (auto& worker : workers) drain(worker);
    }
  }

  // Every timed command has been started by now; waits for them to end.
  void reapCommands() {
    for (pid_t pid : started) waitpid(pid, nullptr, 0);
    started.clear();
  }

  // When the counts first reached `expected`, in seconds after the measured start; -1 if never seen.
  double firstSeenAt(std::uint64_t expected) const {
    // Samples are in time order, so the first match is the earliest. With (1.00, 480) and (1.02,
    // 500), expecting 500 gives 1.02.
    for (const auto& [at, total] : samples) {
      if (total >= expected) return at;
    }
    return -1;
  }

  // The time noted is the caller's, from before the request went out, not that of the answer.
  void sampleCounts(Clock::time_point now) {
    auto answer = nlohmann::json::parse(client.get("get_votes&id=0").body);
    samples.emplace_back(std::chrono::duration<double>(now - measureStart).count(), votesIn(answer));
  }

 private:
  // A console whose server is away (killed mid-show) keeps trying once a second, as the real one.
  void tellStatus(const char* status) {
    try {
      client.get(std::string("send_data&key=STATUS&value=") + status);
      client.get("get_value_hash&key=ITEMS_COLLECTED");
    } catch (const std::runtime_error& error) {
      std::cout << "console: " << error.what() << std::endl;
    }
  }

  // Looks through the whole list each turn, so the commands needn't be sorted; erasing a started
  // one keeps it from starting twice.
  void runCommandsDue(Clock::time_point now) {
    for (auto it = commands.begin(); it != commands.end();) {
      if (now < measureStart + seconds(it->at)) {
        ++it;
        continue;
      }
      std::cout << "at " << it->at << " s: " << it->command << std::endl;
      started.push_back(it->start());
      it = commands.erase(it);
    }
  }

  static void drain(Worker& worker) {
    if (worker.output < 0) return;
    // Called for every worker when any pipe is ready, so it asks again without waiting; a plain
    // read on a quiet pipe would stall the console.
    pollfd wanted{worker.output, POLLIN, 0};
    if (poll(&wanted, 1, 0) <= 0) return;
    char buffer[65536];
    ssize_t got = read(worker.output, buffer, sizeof buffer);
    if (got > 0) {
      worker.text.append(buffer, static_cast<std::size_t>(got));
    } else {
      close(worker.output);
      worker.output = -1;
    }
  }

  BlockingClient& client;
  const ShowPlan& plan;
  Clock::time_point measureStart;
  Clock::time_point nextSecond;
  std::vector<std::pair<double, std::uint64_t>> samples;
  std::vector<TimedCommand> commands;
  std::vector<pid_t> started;
};

std::uint64_t okVotes(const RunResult& result) {
  std::uint64_t total = 0;
  for (const auto& [key, ok] : result.fleet.votesOk) total += ok;
  return total;
}

}  // namespace

// Works from this process's hard limit, with 1,000,000 standing for unlimited: a limit of 4096
// leaves 4032 phones.
int phonesTheServerCanOpen() {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  auto hard = limit.rlim_max == RLIM_INFINITY ? 1'000'000 : static_cast<long>(limit.rlim_max);
  return static_cast<int>(std::max(0L, hard - 64));
}

RunResult runFleet(StoreKind store, int phones, const ShowPlan& plan, const FleetSetup& setup) {
  RunResult result;
  result.store = store;
  result.phoneIds = setup.phoneIds;
  result.phones = phones;
  result.plan = plan;
  // Checked only for a server of the fleet's own; this machine's limit says nothing about a target
  // elsewhere.
  if (!setup.target && phones > phonesTheServerCanOpen()) {
    result.failure = "over the server's open-file limit (" + std::to_string(phonesTheServerCanOpen()) + " phones)";
    return result;
  }
  std::unique_ptr<ServerUnderTest> server;
  if (!setup.target) server = std::make_unique<ServerUnderTest>(store, setup.server);
  auto target = setup.target ? *setup.target : std::pair{server->host(), server->port()};
  auto consoleAt = setup.console ? *setup.console : target;
  BlockingClient client(consoleAt.first, consoleAt.second);
  client.get("reset");

  int processes = std::max(1, (phones + setup.phonesPerProcess - 1) / setup.phonesPerProcess);
  // On simulated hosts, every host at least one process, and one per load core: a process's
  // phones run on one event loop per thread, and one loop cannot carry a large share of the hall.
  if (!setup.phoneHosts.empty()) {
    processes = std::max({processes, static_cast<int>(setup.phoneHosts.size()), static_cast<int>(setup.loadCores.size())});
  }
  // Shares the cores among the processes, rounding down: 8 cores for 3 processes give 2 threads
  // each. The minimum of 1 also covers hardware_concurrency returning 0.
  int threads = std::max(1, static_cast<int>(setup.loadCores.empty() ? std::thread::hardware_concurrency() : setup.loadCores.size()) / processes);
  double connectSeconds = std::max(1.0, phones / 10000.0);
  // Leaves half a second to start up, then connecting and warm-up: 5000 phones with 2 s of warm-up
  // start measuring 3.5 s from now.
  auto measureStart = Clock::now() + seconds(0.5 + connectSeconds + setup.warmupSeconds);

  WorkerShare share;
  // On simulated hosts each phone connects from its host's own address.
  if (setup.phoneHosts.empty()) share.sources = sourceAddresses(phones, setup.phonesPerAddress);
  share.host = target.first;
  share.port = target.second;
  share.threads = threads;
  share.measureStart = measureStart;
  share.warmupSeconds = setup.warmupSeconds;
  share.connectSeconds = connectSeconds;
  share.plan = plan;
  share.seed = setup.seed;
  share.voteKeys = setup.voteKeys;
  share.phoneIds = setup.phoneIds;

  std::vector<Worker> workers;
  // Rounded up, so the last slice may be smaller and fewer processes may start than planned: 5
  // phones for 4 processes go out as 2, 2 and 1.
  int perProcess = (phones + processes - 1) / processes;
  for (int first = 0, index = 0; first < phones; first += perProcess, ++index) {
    share.firstPhone = first;
    share.phones = std::min(perProcess, phones - first);
    std::string host = setup.phoneHosts.empty() ? "" : setup.phoneHosts[static_cast<std::size_t>(index) % setup.phoneHosts.size()];
    workers.push_back(startWorker(share, setup.loadCores, host));
  }
  Console console(client, plan, measureStart, setup.warmupSeconds, setup.commands);
  console.runUntilWorkersEnd(workers, server.get(), result);
  console.reapCommands();
  for (auto& worker : workers) {
    waitpid(worker.pid, nullptr, 0);
    if (worker.text.empty() || worker.text[0] == '!') {
      result.failure = "a load process failed: " + (worker.text.empty() ? std::string("no report") : worker.text.substr(1));
      return result;
    }
    result.fleet.merge(WorkerResult::fromJson(worker.text));
  }

  // Another server's last votes reach the console's server through the store's change feed;
  // give them a moment.
  auto countDeadline = Clock::now() + std::chrono::seconds(setup.target ? 3 : 0);
  // Asks at least once, even when the deadline has already come.
  do {
    auto counts = nlohmann::json::parse(client.get("get_votes&id=0").body);
    result.votesCounted = counts.at("VOTES").get<std::map<std::string, std::uint64_t>>();
    std::uint64_t counted = 0;
    for (const auto& [key, count] : result.votesCounted) counted += count;
    if (counted >= okVotes(result)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (Clock::now() < countDeadline);
  result.votesConsistent = true;
  for (const auto& [key, ok] : result.fleet.votesOk) {
    // Compared key by key, as equal totals could hide a loss on one key behind a surplus on
    // another. More counted than answered is fine: a vote can be counted though its answer never
    // arrived. A key the server lacks reads as 0.
    result.votesConsistent = result.votesConsistent && result.votesCounted[key] >= ok;
  }
  auto items = nlohmann::json::parse(client.get("get_value_hash&key=ITEMS_COLLECTED").body);
  result.clueSet = items.at("ITEMS").get<std::vector<int>>();
  result.cluesConsistent = std::all_of(result.fleet.cluesOk.begin(), result.fleet.cluesOk.end(), [&](int clue) {
    return std::find(result.clueSet.begin(), result.clueSet.end(), clue) != result.clueSet.end();
  });
  if (plan.voteStorm) {
    std::uint64_t answered = 0;
    for (const auto& [key, ok] : result.fleet.votesOk) answered += ok;
    double seen = console.firstSeenAt(answered);
    // The last sample may predate the last votes, so one more is taken before giving up; if that
    // falls short too, the result keeps its -1.
    if (seen < 0) {
      console.sampleCounts(Clock::now());
      seen = console.firstSeenAt(answered);
    }
    // Counts seen full at 1.020 with the last answer at 1.005 give 0.015; a sample from before
    // that answer gives 0.
    if (seen >= 0) result.countedAfterLastAnswer = std::max(0.0, seen - result.fleet.lastVoteAnswer);
  }
  return result;
}

}  // namespace zv::fleet
