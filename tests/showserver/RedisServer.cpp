#include "showserver/RedisServer.h"

#include <csignal>
#include <vector>

#include "showserver/RedisConnection.h"

namespace zv::showserver::testing {

RedisServer::RedisServer(const TempFolder& folder) : folder_(folder) {
  for (int attempt = 0; attempt < 5 && !ready_; ++attempt) {
    port_ = freePort();
    ready_ = start();
  }
}

void RedisServer::stop() {
  process_->signal(SIGKILL);
  process_->wait();
  process_.reset();
}

bool RedisServer::start() {
  process_ = std::make_unique<ChildProcess>(
      "/usr/bin/redis-server",
      std::vector<std::string>{"--port", std::to_string(port_), "--bind", "127.0.0.1", "--save", "", "--appendonly",
                               "no", "--dir", folder_.path(), "--protected-mode", "yes"},
      folder_.path() + "/redis.log");
  return waitUntilUp();
}

bool RedisServer::waitUntilUp() {
  for (int i = 0; i < 200; ++i) {
    try {
      RedisConnection connection(RedisAddress::parse(url()));
      connection.command({"PING"});
      return true;
    } catch (const std::exception&) {
      if (process_->wait(std::chrono::milliseconds(25))) return false;  // exited: port taken
    }
  }
  return false;
}

}  // namespace zv::showserver::testing
