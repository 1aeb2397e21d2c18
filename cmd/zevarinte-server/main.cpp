// zevarinte-server: the show server that the phones and the console poll.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <sched.h>
#include <sys/resource.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "showserver/HostPort.h"
#include "showserver/HttpServer.h"
#include "showserver/JournalStore.h"
#include "showserver/MemoryStore.h"
#include "showserver/RedisStore.h"
#include "showserver/ServerLog.h"
#include "showserver/SeatTickets.h"
#include "cmd/zevarinte-server/ServerOptions.h"
#include "showserver/ShowService.h"
#include "showserver/StaticFiles.h"
#include "showserver/TlsContext.h"

namespace {

using namespace zv::showserver;
namespace net = boost::asio;

// Cores this process may run on (taskset, container cpusets), not all the machine has.
unsigned usableCores() {
  // The affinity mask has a fixed size, so the call fails on a machine with more processors than
  // the mask can hold. The count then comes from hardware_concurrency, which may answer 0 when it
  // does not know. Both ways end in at least 1, because run uses the result as the server's thread
  // count.
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// Every phone in the hall keeps a connection open; the usual soft limit of 1024 descriptors is
// too few for a full house, so take what the hard limit allows.
rlim_t raiseOpenFileLimit() {
  rlimit limit{};
  // 0 means that the limit could not be read. It is only reported in the start line and stops
  // nothing.
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    // Read again rather than trusted: if setrlimit was refused, the struct holds a wish, and this
    // second read brings back the limit really in force.
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  return limit.rlim_cur;
}

// Sentinels win when both they and a plain address are set: the address in options.redis is then
// not even parsed.
RedisPrimary redisPrimary(const ServerOptions& options) {
  if (options.redisSentinels.empty()) return RedisAddress::parse(options.redis);
  return RedisPrimary::viaSentinels(options.redisSentinels, options.redisMaster);
}

// Opens the one store that the options choose. A store that cannot be opened throws, and main
// turns that into a failed start. The journal case leaves the switch and shares the final return,
// so every path gives back a store.
std::unique_ptr<Store> openStore(const ServerOptions& options) {
  switch (options.store) {
    case ServerOptions::StoreKind::Memory:
      return std::make_unique<MemoryStore>();
    case ServerOptions::StoreKind::Redis:
      return std::make_unique<RedisStore>(redisPrimary(options), RedisWriter::kSpacing,
                                          static_cast<int>(options.redisReplicas));
    case ServerOptions::StoreKind::Journal:
      break;
  }
  return std::make_unique<JournalStore>(options.data);
}

ClueSet loadClues(const std::string& source) {
  try {
    return ClueSet::load(source);
  } catch (const std::invalid_argument& error) {
    // Only the type and the prefix change: main prints "cannot start: clues: ..." and the user
    // sees which option was wrong. Other exceptions pass through as they are.
    throw std::runtime_error(std::string("clues: ") + error.what());
  }
}

// Blocks until the name is resolved, which is fine before the server runs. Failure throws, so the
// result list has a first entry when it is read, and a name with several addresses gives only that
// first one. numeric_service takes the port as digits, without a lookup of service names.
net::ip::tcp::endpoint resolve(const std::string& host, std::uint16_t port) {
  net::io_context context;
  net::ip::tcp::resolver resolver(context);
  auto results = resolver.resolve(host, std::to_string(port), net::ip::resolver_base::numeric_service);
  return results.begin()->endpoint();
}

// --listen, over TLS when given a certificate; then --listen-plain.
std::vector<HttpListener> listenersOf(const ServerOptions& options) {
  std::shared_ptr<net::ssl::context> tls;
  if (!options.tlsCertificate.empty()) tls = TlsContext::load(options.tlsCertificate, options.tlsKey);
  // The order is a contract: --listen is listener 0 and --listen-plain is listener 1, and
  // describeWeb and run ask the server for endpoint(1) on that ground. A null TLS context makes a
  // listener speak plain HTTP.
  std::vector<HttpListener> listeners{{resolve(options.host, options.port), tls}};
  if (!options.plainHost.empty()) listeners.push_back({resolve(options.plainHost, options.plainPort), nullptr});
  return listeners;
}

std::unique_ptr<HttpServer> listen(ShowService& service, OperatorNetworks operators, const ServerOptions& options,
                                   unsigned threads, std::shared_ptr<StaticFiles> files) {
  auto listeners = listenersOf(options);
  try {
    return std::make_unique<HttpServer>(service, std::move(operators), listeners, threads, options.limits, std::move(files));
  } catch (const boost::system::system_error& error) {
    throw std::runtime_error("cannot listen on " + HostPort{options.host, {}}.urlHost() + ":" +
                             std::to_string(options.port) +
                             (options.plainHost.empty() ? "" : " and " + HostPort{options.plainHost, {}}.urlHost() + ":" +
                                                                      std::to_string(options.plainPort)) +
                             ": " + error.code().message());
  }
}

std::string addressOf(const net::ip::tcp::endpoint& endpoint) {
  return HostPort{endpoint.address().to_string(), {}}.urlHost() + ":" + std::to_string(endpoint.port());
}

// "HTTPS with FILE and plain HTTP on ADDRESS, web folder DIR, " as far as they are used.
std::string describeWeb(const ServerOptions& options, const HttpServer& server, const StaticFiles* files) {
  // Each piece ends in ", " so that run can put the result, even an empty one, straight before "at
  // most".
  std::string text;
  if (!options.tlsCertificate.empty()) {
    text += "HTTPS with " + options.tlsCertificate.string();
    if (!options.plainHost.empty()) text += " and plain HTTP on " + addressOf(server.endpoint(1));
    text += ", ";
  }
  if (files) text += "web folder " + files->root().string() + ", ";
  return text;
}

// Builds everything from the options, serves until a signal comes, then shuts down. The order of
// the locals matters: the service works on references to the store and the seats, and the server
// on the service, so each is declared before its user and destroyed after it.
int run(const ServerOptions& options) {
  ServerLog::setVerbose(options.verbose);
  // Before the listeners open, so that the higher limit holds from the first connection.
  rlim_t openFiles = raiseOpenFileLimit();
  // A peer that hangs up (Redis, a log pipe) must give a write error, not end the show's server.
  std::signal(SIGPIPE, SIG_IGN);
  auto voting = VotingFile::load(options.voting);
  auto clues = loadClues(options.clues);
  auto operators = options.operators.empty() ? OperatorNetworks::loopback() : OperatorNetworks::parse(options.operators);
  auto store = openStore(options);
  std::optional<SeatTickets> seats;
  if (!options.seatsSecret.empty()) seats = SeatTickets::load(options.seatsSecret);
  // A null seats pointer means votes are counted by phone. Otherwise it points into the optional
  // above, which must not be reset while the service lives.
  ShowService service(*store, voting, clues, VotePolicy{options.votesNeedPhone, seats ? &*seats : nullptr});
  unsigned threads = options.threads ? options.threads : usableCores();
  auto files = options.web.empty() ? nullptr : std::make_shared<StaticFiles>(options.web);
  auto server = listen(service, operators, options, threads, files);

  // Installed before the announcement, so a stop sent right after it is never fatal.
  net::io_context signals;
  net::signal_set stopSignals(signals, SIGINT, SIGTERM);
  stopSignals.async_wait([](const boost::system::error_code&, int signal) {
    ServerLog::info(std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
  });

  // One line a listener, --listen first: clients that read only the first line get that one.
  std::string address = addressOf(server->endpoint());
  // std::endl flushes, so a program reading this through a pipe gets the line at once and not when
  // the buffer fills.
  std::cout << "listening on " << (options.tlsCertificate.empty() ? "http://" : "https://") << address
            << "/server/index.php" << std::endl;
  if (!options.plainHost.empty()) {
    std::cout << "listening on http://" << addressOf(server->endpoint(1)) << "/server/index.php" << std::endl;
  }
  ServerLog::info("started on " + address + ", " + std::to_string(threads) + " threads, " + std::to_string(openFiles) +
                  " open files, " + describeWeb(options, *server, files.get()) + "at most " +
                  std::to_string(options.limits.connectionsPerAddress) + " connections per address, requests within " +
                  std::to_string(options.limits.head.count()) + " s of their first byte; store: " + store->describe() + "; voting file: " + options.voting.string() + " (" +
                  std::to_string(voting.groupCount()) + " groups); votes once per " +
                  (seats ? std::string("seat and group, only with a seat code") :
                   std::string("phone and group") + (options.votesNeedPhone ? ", only with a phone id" : "")) + "; " + clues.describe() + "; operators: " + operators.describe());
  if (files && options.tlsCertificate.empty() && !server->endpoint().address().is_loopback()) {
    // Phones' browsers give the camera only to secure pages; loopback counts as secure, a hall's network does not.
    ServerLog::warning("the web folder is served over plain HTTP: phones will get no camera; give --tls-cert and --tls-key");
  }
  server->start();
  // Blocks here until SIGINT or SIGTERM. The handler does not wait again, so after one signal the
  // context has no work left and run returns.
  signals.run();

  // The server stops before the store drains. The other way round, a request still being served
  // could reach the store after its drain.
  server->stop();
  store->drain();
  ServerLog::info("stopped");
  return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
  ServerOptions options;
  try {
    // The range starts at argv + 1 to leave out the program's name. A missing variable must become
    // nullopt, since a std::string cannot be made from a null pointer; one that is set but empty
    // still counts as found.
    options = ServerOptions::parse({argv + 1, argv + argc}, [](const char* name) -> std::optional<std::string> {
      const char* value = std::getenv(name);
      return value ? std::optional<std::string>(value) : std::nullopt;
    });
  } catch (const UsageError& error) {
    std::cerr << "zevarinte-server: " << error.what() << "\n" << ServerOptions::usage();
    // 2 tells a wrong command line from a start that failed, which gives EXIT_FAILURE.
    return 2;
  }
  if (options.help) {
    std::cout << ServerOptions::usage();
    return EXIT_SUCCESS;
  }
  try {
    return run(options);
  } catch (const std::exception& error) {
    ServerLog::error(std::string("cannot start: ") + error.what());
    return EXIT_FAILURE;
  }
}
