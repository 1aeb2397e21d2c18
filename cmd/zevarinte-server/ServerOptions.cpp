/*
 * Builds the server's settings from its arguments and environment, or throws UsageError with a
 * message naming what is wrong. A value is checked by itself as its flag is read, while rules that
 * join several flags wait until the loop has ended, so the order of flags on the command line does
 * not matter. The environment comes in as a function and is consulted for the default data folder
 * alone. Several settings use an empty string or path to mean "not given", which is why empty
 * values are refused on the way in.
 */
#include "cmd/zevarinte-server/ServerOptions.h"

#include <functional>
#include <sstream>

#include "showserver/HostPort.h"

namespace zv::showserver {
namespace {

// Tries XDG_DATA_HOME first, then HOME, and treats a variable set to nothing as unset.
// XDG_DATA_HOME=/srv/d gives /srv/d/zevarinte/server; with just HOME=/home/u the result is
// /home/u/.local/share/zevarinte/server.
std::filesystem::path defaultDataFolder(const std::function<std::optional<std::string>(const char*)>& environment) {
  if (auto xdg = environment("XDG_DATA_HOME"); xdg && !xdg->empty()) {
    return std::filesystem::path(*xdg) / "zevarinte" / "server";
  }
  if (auto home = environment("HOME"); home && !home->empty()) {
    return std::filesystem::path(*home) / ".local" / "share" / "zevarinte" / "server";
  }
  // The empty path tells parse() that no folder could be derived.
  return {};
}

// Shared by both listening addresses; the flag is passed in so that the message names the one the
// user typed.
HostPort parseListen(const std::string& flag, const std::string& text) {
  HostPort hostPort;
  try {
    hostPort = HostPort::parse(text);
  } catch (const std::invalid_argument& error) {
    throw UsageError(flag + " " + text + ": " + error.what());
  }
  if (hostPort.host.empty() || !hostPort.port) throw UsageError(flag + " wants HOST:PORT, got '" + text + "'");
  return hostPort;
}

void setListen(ServerOptions& options, const std::string& text) {
  auto hostPort = parseListen("--listen", text);
  options.host = hostPort.host;
  // The dereference relies on parseListen() having refused a missing port.
  options.port = *hostPort.port;
}

// Validates the list without changing it; the caller keeps the text as typed. Empty items are
// skipped, so "a:1,,b:2" passes with two addresses, while "" and "," hold none and are refused at
// the end.
void checkSentinels(const std::string& list) {
  bool any = false;
  std::stringstream items(list);
  for (std::string item; std::getline(items, item, ',');) {
    if (item.empty()) continue;
    HostPort hostPort;
    try {
      hostPort = HostPort::parse(item);
    } catch (const std::invalid_argument& error) {
      throw UsageError("--redis-sentinel " + item + ": " + error.what());
    }
    if (hostPort.host.empty() || !hostPort.port) throw UsageError("--redis-sentinel wants HOST:PORT,..., got '" + item + "'");
    any = true;
  }
  if (!any) throw UsageError("--redis-sentinel wants HOST:PORT,...");
}

// A non-empty plainHost later stands for "--listen-plain was given", which holds because
// parseListen() refuses an empty host.
void setListenPlain(ServerOptions& options, const std::string& text) {
  auto hostPort = parseListen("--listen-plain", text);
  options.plainHost = hostPort.host;
  options.plainPort = *hostPort.port;
}

// Without this refusal, --tls-cert "" would look the same as no --tls-cert in the pairing test
// below.
std::filesystem::path nonEmptyPath(const std::string& flag, const std::string& text) {
  if (text.empty()) throw UsageError(flag + " needs a file or folder");
  return text;
}

}  // namespace

ServerOptions ServerOptions::parse(const std::vector<std::string>& args,
                                   const std::function<std::optional<std::string>(const char*)>& environment) {
  ServerOptions options;
  options.voting = std::filesystem::path(ZEVARINTE_ASSET_DIR) / "voting.json";
  // Kept as a string, not a path, since --clues also takes numbers such as 1-44.
  options.clues = (std::filesystem::path(ZEVARINTE_ASSET_DIR) / "Clues").string();
  // Record that a flag appeared, which the stored value cannot always tell: --redis-replicas 0 may
  // equal the default.
  bool dataGiven = false, memoryGiven = false, redisGiven = false, sentinelGiven = false, replicasGiven = false;
  OptionReader in(args);
  while (auto next = in.next()) {
    const std::string& flag = *next;
    // Called just in the branches that take a value; reading one for a switch such as --memory
    // would swallow the next flag.
    auto value = [&] { return in.value(); };
    if (flag == "--listen") {
      setListen(options, value());
    } else if (flag == "--data") {
      options.data = value();
      dataGiven = true;
      if (options.data.empty()) throw UsageError("--data needs a folder");
    } else if (flag == "--memory") {
      memoryGiven = true;
    } else if (flag == "--redis") {
      options.redis = value();
      redisGiven = true;
    } else if (flag == "--redis-sentinel") {
      options.redisSentinels = value();
      sentinelGiven = true;
      checkSentinels(options.redisSentinels);
    } else if (flag == "--redis-master") {
      options.redisMaster = value();
      if (options.redisMaster.empty()) throw UsageError("--redis-master needs the Sentinels' name of the master");
    } else if (flag == "--redis-replicas") {
      options.redisReplicas = in.whole<unsigned>(0, 64);
      replicasGiven = true;
    } else if (flag == "--voting") {
      options.voting = value();
    } else if (flag == "--clues") {
      options.clues = value();
      if (options.clues.empty()) throw UsageError("--clues needs a folder, a file or numbers such as 1-44");
    } else if (flag == "--operator") {
      // Appends, so repeated flags add up where other options keep the last value.
      options.operators.push_back(value());
    } else if (flag == "--threads") {
      options.threads = in.whole<unsigned>(1, 1024);
    } else if (flag == "--head-timeout") {
      options.limits.head = std::chrono::seconds(in.whole<unsigned>(1, 3600));
    } else if (flag == "--connections-per-address") {
      options.limits.connectionsPerAddress = in.whole<unsigned>(1, 10'000'000);
    } else if (flag == "--web") {
      options.web = nonEmptyPath(flag, value());
    } else if (flag == "--tls-cert") {
      options.tlsCertificate = nonEmptyPath(flag, value());
    } else if (flag == "--tls-key") {
      options.tlsKey = nonEmptyPath(flag, value());
    } else if (flag == "--listen-plain") {
      setListenPlain(options, value());
    } else if (flag == "--votes-need-phone") {
      options.votesNeedPhone = true;
    } else if (flag == "--seats-secret") {
      options.seatsSecret = value();
      if (options.seatsSecret.empty()) throw UsageError("--seats-secret needs a file");
    } else if (flag == "--verbose" || flag == "-v") {
      options.verbose = true;
    } else if (flag == "--help" || flag == "-h") {
      // Parsing goes on after --help, so a later bad flag or a clash between flags still throws.
      options.help = true;
    } else {
      in.unknown();
    }
  }
  // Each bool adds 0 or 1: --data d --memory makes 2 and is refused, --data a --data b stays at 1,
  // and no store flag at all makes 0, which is allowed.
  if (dataGiven + memoryGiven + redisGiven + sentinelGiven > 1) {
    throw UsageError("choose one store: --data DIR, --memory, --redis URL or --redis-sentinel HOST:PORT,...");
  }
  // True when exactly one of the two is present. With --redis-master alone it compares false with
  // true and throws; with neither, false with false, and passes.
  if (sentinelGiven != !options.redisMaster.empty()) {
    throw UsageError("--redis-sentinel and --redis-master go together: the Sentinels and the master they watch");
  }
  if (replicasGiven && !redisGiven && !sentinelGiven) throw UsageError("--redis-replicas needs a Redis store");
  if (options.tlsCertificate.empty() != options.tlsKey.empty()) {
    throw UsageError("--tls-cert and --tls-key go together");
  }
  // Looking at the certificate is enough, because the test above has already made sure the key
  // comes with it. Keep this order.
  if (!options.plainHost.empty() && options.tlsCertificate.empty()) {
    throw UsageError("--listen-plain is the plain HTTP address beside HTTPS; it needs --tls-cert and --tls-key");
  }
  // With neither kind of flag, the store keeps the value ServerOptions starts with.
  if (memoryGiven) options.store = StoreKind::Memory;
  if (redisGiven || sentinelGiven) options.store = StoreKind::Redis;
  // The folder is worked out just for a journal without --data, so a run with --memory or Redis
  // needs neither HOME nor XDG_DATA_HOME.
  if (options.store == StoreKind::Journal && !dataGiven) {
    options.data = defaultDataFolder(environment);
    // --help is let through so that the usage can be shown even where no folder can be found.
    if (options.data.empty() && !options.help) throw UsageError("no HOME or XDG_DATA_HOME to keep data in; give --data DIR");
  }
  return options;
}

// The defaults and limits quoted here are plain text, not taken from the code, so a changed
// default must be changed here too.
std::string ServerOptions::usage() {
  return "usage: zevarinte-server [--listen HOST:PORT] [--data DIR | --memory | --redis URL |\n"
         "                        --redis-sentinel HOST:PORT,... --redis-master NAME] [--redis-replicas N]\n"
         "                        [--voting FILE] [--clues FOLDER|FILE|RANGES] [--operator CIDR]... [--threads N]\n"
         "                        [--head-timeout SECONDS] [--connections-per-address N] [--web DIR]\n"
         "                        [--tls-cert FILE --tls-key FILE [--listen-plain HOST:PORT]]\n"
         "                        [--votes-need-phone] [--seats-secret FILE] [--verbose]\n"
         "  --listen HOST:PORT  address to serve (default 127.0.0.1:8080; port 0 picks a free one)\n"
         "  --data DIR          keep the show in DIR (default $XDG_DATA_HOME/zevarinte/server,\n"
         "                      else ~/.local/share/zevarinte/server)\n"
         "  --memory            keep nothing across restarts\n"
         "  --redis URL         share the show with other servers in Redis: redis://HOST[:PORT][/DB]\n"
         "  --redis-sentinel HOST:PORT,...\n"
         "                      the same, with the Redis primary found through these Sentinels (and\n"
         "                      found again after a failover)\n"
         "  --redis-master NAME the Sentinels' name of the master group (with --redis-sentinel)\n"
         "  --redis-replicas N  answer a change \"OK\" only once N Redis replicas have it too (default 0)\n"
         "  --voting FILE       voting file (default: the show's own assets/voting.json)\n"
         "  --clues SOURCE      the clue numbers add_to_set accepts: a folder of N.json clue files,\n"
         "                      a file of numbers, or numbers and ranges such as 1-44 (default:\n"
         "                      the show's own assets/Clues)\n"
         "  --operator CIDR     addresses allowed to run the show (repeatable; default 127.0.0.0/8 and ::1)\n"
         "  --threads N         worker threads (default: one per core)\n"
         "  --head-timeout S    a request must be complete S seconds after its first byte (default 10)\n"
         "  --connections-per-address N\n"
         "                      connections one client address may hold at once (default 1000)\n"
         "  --web DIR           serve DIR's files at / beside the API (the browser app)\n"
         "  --tls-cert FILE     with --tls-key: --listen speaks HTTPS with this PEM certificate chain\n"
         "  --tls-key FILE      the certificate's PEM private key (not encrypted)\n"
         "  --listen-plain HOST:PORT\n"
         "                      also serve plain HTTP here, for the console and API clients\n"
         "  --votes-need-phone  refuse a vote that carries no phone id (X-Zevarinte-Phone) instead of\n"
         "                      counting it; a vote with one counts once per phone and vote group\n"
         "  --seats-secret FILE one vote per seat: a vote counts only with a seat code made by\n"
         "                      'zevarinte seat-codes' under the secret in FILE, once per seat and group\n"
         "  --verbose           log every request\n";
}

}  // namespace zv::showserver
