#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cmd/options/OptionReader.h"
#include "showserver/HttpLimits.h"

namespace zv::showserver {

// A command line that cannot be used: zv::UsageError, the one of every program.
using zv::UsageError;

// zevarinte-server [--listen HOST:PORT] [--data DIR | --memory | --redis URL |
//                   --redis-sentinel HOST:PORT,... --redis-master NAME] [--redis-replicas N] [--voting FILE]
//                  [--clues FOLDER|FILE|RANGES] [--operator CIDR]... [--threads N]
//                  [--head-timeout SECONDS] [--connections-per-address N] [--web DIR]
//                  [--tls-cert FILE --tls-key FILE [--listen-plain HOST:PORT]]
//                  [--votes-need-phone] [--seats-secret FILE] [--verbose]
struct ServerOptions {
  enum class StoreKind { Journal, Memory, Redis };

  std::string host = "127.0.0.1";
  std::uint16_t port = 8080;
  StoreKind store = StoreKind::Journal;
  std::filesystem::path data;  // journal folder
  std::string redis;
  std::string redisSentinels;  // "HOST:PORT,...": find the primary through Sentinel instead
  std::string redisMaster;     // the Sentinels' name for the master group
  unsigned redisReplicas = 0;  // replicas that must acknowledge a change before its "OK"
  std::filesystem::path voting;
  std::string clues;  // folder of clue files, file of numbers, or numbers and ranges
  std::vector<std::string> operators;  // empty: loopback
  unsigned threads = 0;                // 0: one per core
  HttpLimits limits;
  std::filesystem::path web;  // static files served at "/"; empty: none
  std::filesystem::path tlsCertificate, tlsKey;  // both or neither: --listen speaks HTTPS
  std::string plainHost;                         // a second, plain HTTP listener beside HTTPS
  std::uint16_t plainPort = 0;
  bool votesNeedPhone = false;  // a vote without a phone id is refused
  std::filesystem::path seatsSecret;  // one vote per seat, codes made under this secret
  bool verbose = false;
  bool help = false;

  // Throws UsageError. `environment` looks up XDG_DATA_HOME and HOME for the default data folder.
  static ServerOptions parse(const std::vector<std::string>& args,
                             const std::function<std::optional<std::string>(const char*)>& environment);
  static std::string usage();
};

}  // namespace zv::showserver
