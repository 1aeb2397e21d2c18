/*
 * Runs a redis-server as a child process on a port chosen at construction; start() succeeds once
 * the server answers a command, and can bring it back after stop().
 */
#include "showserver/RedisServer.h"

#include <csignal>
#include <filesystem>

#include "showserver/RedisConnection.h"

namespace zv::showserver::testing {

RedisServer::RedisServer(const TempFolder& folder, std::vector<std::string> extra, std::string name)
    : folder_(folder), extra_(std::move(extra)), name_(std::move(name)) {
  // A port found free can be taken before the server binds it, so each try picks again.
  for (int attempt = 0; attempt < 5 && !ready_; ++attempt) {
    port_ = freePort();
    ready_ = start();
  }
}

void RedisServer::stop() {
  process_->signal(SIGKILL);
  // Waiting for the exit lets a later start() bind the same port; until then process_ is null, so
  // signal() must not be called.
  process_->wait();
  process_.reset();
}

bool RedisServer::start() {
  // Each server its own folder: replicas write their received copy there.
  std::string dir = folder_.path() + "/" + name_;
  std::filesystem::create_directories(dir);
  std::vector<std::string> args{"--port", std::to_string(port_), "--bind", "127.0.0.1", "--save", "", "--appendonly",
                                "no", "--dir", dir, "--protected-mode", "yes"};
  args.insert(args.end(), extra_.begin(), extra_.end());
  process_ = std::make_unique<ChildProcess>("/usr/bin/redis-server", args, dir + "/redis.log");
  return waitUntilUp();
}

bool RedisServer::waitUntilUp() {
  for (int i = 0; i < 200; ++i) {
    try {
      RedisConnection connection(RedisAddress::parse(url()));
      connection.command({"PING"});
      return true;
    } catch (const std::exception&) {
      // This wait is also the pause between tries: 200 times 25 ms, about 5 s in all.
      if (process_->wait(std::chrono::milliseconds(25))) return false;  // exited: port taken
    }
  }
  return false;
}

}  // namespace zv::showserver::testing
