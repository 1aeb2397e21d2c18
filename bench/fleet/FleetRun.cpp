#include "bench/fleet/FleetRun.h"

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <thread>

#include "bench/fleet/HttpExchange.h"

namespace zv::fleet {
namespace {
using Clock = std::chrono::steady_clock;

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

struct Worker {
  pid_t pid = -1;
  int output = -1;
  std::string text;
};

Worker startWorker(const WorkerShare& share, const std::vector<int>& cores) {
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(ends[0]);
    pinToCores(cores);
    std::string json;
    try {
      json = runPhones(share).toJson();
    } catch (const std::exception& error) {
      json = std::string("!") + error.what();
    }
    for (std::size_t at = 0; at < json.size();) {
      ssize_t wrote = write(ends[1], json.data() + at, json.size() - at);
      if (wrote <= 0) break;
      at += static_cast<std::size_t>(wrote);
    }
    _exit(0);
  }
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
  Console(BlockingClient& server, const ShowPlan& show, Clock::time_point start, double warmup)
      : client(server), plan(show), measureStart(start), nextSecond(start - seconds(warmup)) {}

  void runUntilWorkersEnd(std::vector<Worker>& workers, ServerUnderTest& server, RunResult& result) {
    double cpuStart = -1;
    bool cpuEnded = false;
    auto measureEnd = measureStart + seconds(plan.measuredSeconds);
    while (true) {
      auto now = Clock::now();
      if (cpuStart < 0 && now >= measureStart) cpuStart = server.cpuSeconds();
      if (!cpuEnded && now >= measureEnd) {
        result.serverCpuSeconds = server.cpuSeconds() - std::max(0.0, cpuStart);
        result.peakResidentKib = server.peakResidentKib();
        result.redisResidentKib = server.redisResidentKib();
        cpuEnded = true;
      }
      if (now >= nextSecond && now < measureEnd) {
        double show = std::chrono::duration<double>(now - measureStart).count();
        client.get(std::string("send_data&key=STATUS&value=") + plan.statusAt(show));
        client.get("get_value_hash&key=ITEMS_COLLECTED");
        nextSecond += std::chrono::seconds(1);
      }
      if (plan.voteStorm && now >= measureStart) sampleCounts(now);
      std::vector<pollfd> open;
      for (auto& worker : workers) {
        if (worker.output >= 0) open.push_back({worker.output, POLLIN, 0});
      }
      if (open.empty() && cpuEnded) return;
      auto wake = std::min(nextSecond, now + std::chrono::milliseconds(plan.voteStorm ? 20 : 200));
      int waitMs = static_cast<int>(std::max<long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count()));
      if (open.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        continue;
      }
      if (poll(open.data(), open.size(), waitMs) <= 0) continue;
      for (auto& worker : workers) drain(worker);
    }
  }

  // When the counts first reached `expected`, in seconds after the measured start; -1 if never seen.
  double firstSeenAt(std::uint64_t expected) const {
    for (const auto& [at, total] : samples) {
      if (total >= expected) return at;
    }
    return -1;
  }

  void sampleCounts(Clock::time_point now) {
    auto answer = nlohmann::json::parse(client.get("get_votes&id=0").body);
    samples.emplace_back(std::chrono::duration<double>(now - measureStart).count(), votesIn(answer));
  }

 private:
  static void drain(Worker& worker) {
    if (worker.output < 0) return;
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
};

}  // namespace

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
  if (phones > phonesTheServerCanOpen()) {
    result.failure = "over the server's open-file limit (" + std::to_string(phonesTheServerCanOpen()) + " phones)";
    return result;
  }
  ServerUnderTest server(store, setup.server);
  BlockingClient client(server.host(), server.port());
  client.get("reset");

  int processes = std::max(1, (phones + setup.phonesPerProcess - 1) / setup.phonesPerProcess);
  int threads = std::max(1, static_cast<int>(setup.loadCores.empty() ? std::thread::hardware_concurrency() : setup.loadCores.size()) / processes);
  double connectSeconds = std::max(1.0, phones / 10000.0);
  auto measureStart = Clock::now() + seconds(0.5 + connectSeconds + setup.warmupSeconds);

  WorkerShare share;
  share.sources = sourceAddresses(phones, setup.phonesPerAddress);
  share.host = server.host();
  share.port = server.port();
  share.threads = threads;
  share.measureStart = measureStart;
  share.warmupSeconds = setup.warmupSeconds;
  share.connectSeconds = connectSeconds;
  share.plan = plan;
  share.seed = setup.seed;
  share.voteKeys = setup.voteKeys;
  share.phoneIds = setup.phoneIds;

  std::vector<Worker> workers;
  int perProcess = (phones + processes - 1) / processes;
  for (int first = 0; first < phones; first += perProcess) {
    share.firstPhone = first;
    share.phones = std::min(perProcess, phones - first);
    workers.push_back(startWorker(share, setup.loadCores));
  }
  Console console(client, plan, measureStart, setup.warmupSeconds);
  console.runUntilWorkersEnd(workers, server, result);
  for (auto& worker : workers) {
    waitpid(worker.pid, nullptr, 0);
    if (worker.text.empty() || worker.text[0] == '!') {
      result.failure = "a load process failed: " + (worker.text.empty() ? std::string("no report") : worker.text.substr(1));
      return result;
    }
    result.fleet.merge(WorkerResult::fromJson(worker.text));
  }

  auto counts = nlohmann::json::parse(client.get("get_votes&id=0").body);
  result.votesCounted = counts.at("VOTES").get<std::map<std::string, std::uint64_t>>();
  result.votesConsistent = true;
  for (const auto& [key, ok] : result.fleet.votesOk) {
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
    if (seen < 0) {
      console.sampleCounts(Clock::now());
      seen = console.firstSeenAt(answered);
    }
    if (seen >= 0) result.countedAfterLastAnswer = std::max(0.0, seen - result.fleet.lastVoteAnswer);
  }
  return result;
}

}  // namespace zv::fleet
