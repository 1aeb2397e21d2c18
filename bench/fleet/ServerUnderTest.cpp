/*
 * Starts the server to be measured, with a Redis of its own if the store needs one, and reads
 * their use of CPU and memory from /proc. The constructor does the work in order: it builds the
 * arguments for the store, brings Redis up until it accepts connections, then starts the server
 * and waits for the line that tells its address. Once it returns, host and port are valid and the
 * measuring methods can use the pids of the children.
 */
#include "bench/fleet/ServerUnderTest.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zv::fleet {

namespace {

// Standard output on the pipe only, standard error in a fresh errorLog; stopped when it goes.
std::unique_ptr<ChildProcess> startChild(const std::vector<std::string>& argv, const std::vector<int>& cpus,
                                         const std::filesystem::path& errorLog) {
  std::filesystem::remove(errorLog);
  const std::vector<std::string> args(argv.begin() + 1, argv.end());
  return std::make_unique<ChildProcess>(argv.front(), argv.front(), args, std::filesystem::path(), false,
                                        process::Launch{.errorFile = errorLog, .cpus = cpus});
}

}  // namespace

namespace {

// User and system time of the process since it started, or 0 when its stat file cannot be read.
double processCpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  // The command name stands in parentheses and may itself contain spaces or parentheses, so fields
  // are counted from the last one.
  auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
  double user = 0, system = 0;
  fields >> user >> system;
  // The kernel reports clock ticks: at 100 per second, 250 ticks are 2.5 s.
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long statusKib(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // The colon keeps a field from matching a longer name. stol skips the blanks before the number
    // and stops at the unit after it.
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return 0;
}

// Probes by opening a connection on loopback and closing it at once.
bool accepts(std::uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

}  // namespace

std::string storeName(StoreKind kind) {
  switch (kind) {
    case StoreKind::Journal: return "journal";
    case StoreKind::Memory: return "memory";
    case StoreKind::Redis: return "redis";
  }
  return "?";
}

StoreKind parseStore(const std::string& name) {
  if (name == "journal") return StoreKind::Journal;
  if (name == "memory") return StoreKind::Memory;
  if (name == "redis") return StoreKind::Redis;
  throw std::invalid_argument("unknown store '" + name + "' (journal, memory or redis)");
}

// Binding to port 0 makes the kernel choose a free port, which getsockname then reads back.
std::uint16_t freeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

ServerUnderTest::ServerUnderTest(StoreKind store, const ServerSetup& setup) {
  std::filesystem::create_directories(setup.workFolder);
  std::vector<std::string> argv{setup.serverBinary.string(), "--listen", "127.0.0.1:0",
                                "--threads", std::to_string(std::max<std::size_t>(1, setup.cores.size()))};
  // Keeps the binary, --listen and its address, and drops --threads with its number: without cores
  // there is nothing to derive a thread count from.
  if (setup.cores.empty()) argv.resize(3);
  if (store == StoreKind::Memory) argv.push_back("--memory");
  if (store == StoreKind::Journal) {
    auto data = setup.workFolder / "journal";
    // A journal left by an earlier run would otherwise be there when the server starts.
    std::filesystem::remove_all(data);
    argv.insert(argv.end(), {"--data", data.string()});
  }
  if (store == StoreKind::Redis) {
    auto redisPort = freeLoopbackPort();
    redis = startChild({"redis-server", "--port", std::to_string(redisPort), "--bind", "127.0.0.1", "--save", "",
                        "--appendonly", "no", "--dir", setup.workFolder.string()},
                       setup.redisCores.empty() ? setup.cores : setup.redisCores, setup.workFolder / "redis.log");
    // Waits up to about 5 s, as 200 tries with 25 ms between them.
    for (int i = 0; i < 200 && !accepts(redisPort); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (!accepts(redisPort)) throw std::runtime_error("redis-server did not start (see redis.log)");
    argv.insert(argv.end(), {"--redis", "redis://127.0.0.1:" + std::to_string(redisPort)});
  }
  argv.insert(argv.end(), setup.extraArguments.begin(), setup.extraArguments.end());
  server = startChild(argv, setup.cores, setup.workFolder / ("server-" + storeName(store) + ".log"));
  static const std::regex listening(R"(^listening on http://([^/]+):(\d+)/)");
  // Other lines are skipped. When readLine yields nothing, the loop ends in the exception below,
  // and the children already started go with their unique_ptr members.
  while (auto line = server->readLine(std::chrono::seconds(10))) {
    std::smatch match;
    if (std::regex_search(*line, match, listening)) {
      listenHost = match[1];
      listenPort = static_cast<std::uint16_t>(std::stoi(match[2]));
      return;
    }
  }
  throw std::runtime_error("zevarinte-server did not say where it listens (see " +
                           (setup.workFolder / ("server-" + storeName(store) + ".log")).string() + ")");
}

// A running total, so the cost of a stretch is the difference between two readings.
double ServerUnderTest::cpuSeconds() const {
  double seconds = processCpuSeconds(server->pid());
  if (redis) seconds += processCpuSeconds(redis->pid());
  return seconds;
}

long ServerUnderTest::peakResidentKib() const { return statusKib(server->pid(), "VmHWM"); }
long ServerUnderTest::redisResidentKib() const { return redis ? statusKib(redis->pid(), "VmRSS") : 0; }

}  // namespace zv::fleet
