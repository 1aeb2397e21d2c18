#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cmd/process/ChildProcess.h"

namespace zv::fleet {

using process::ChildProcess;

enum class StoreKind { Journal, Memory, Redis };
std::string storeName(StoreKind kind);
StoreKind parseStore(const std::string& name);

struct ServerSetup {
  std::filesystem::path serverBinary;
  std::filesystem::path workFolder;  // journal files and logs
  std::vector<int> cores;            // the server runs only here
  std::vector<int> redisCores;       // and its Redis here (by default on the server's cores)
  std::vector<std::string> extraArguments;
};

// One zevarinte-server with the chosen store (and the redis-server it needs), pinned to the
// server cores, for the length of one measurement.
class ServerUnderTest {
 public:
  ServerUnderTest(StoreKind store, const ServerSetup& setup);

  const std::string& host() const { return listenHost; }
  std::uint16_t port() const { return listenPort; }
  // CPU seconds used so far by the server and its Redis together.
  double cpuSeconds() const;
  // Peak resident memory of the server process, and resident memory of its Redis, in KiB.
  long peakResidentKib() const;
  long redisResidentKib() const;

 private:
  std::unique_ptr<ChildProcess> redis;
  std::unique_ptr<ChildProcess> server;
  std::string listenHost = "127.0.0.1";
  std::uint16_t listenPort = 0;
};

std::uint16_t freeLoopbackPort();

}  // namespace zv::fleet
