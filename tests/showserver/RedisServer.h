#pragma once
#include <memory>
#include <string>
#include <vector>

#include "showserver/ChildProcess.h"

namespace zv::showserver::testing {

// A redis-server of the test's own, on a free loopback port, keeping nothing on disk; it can be
// stopped and started again on the same port. `extra` goes on its command line (--replicaof ...).
class RedisServer {
 public:
  explicit RedisServer(const TempFolder& folder, std::vector<std::string> extra = {}, std::string name = "redis");
  bool ready() const { return ready_; }
  int port() const { return port_; }
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  void stop();
  void signal(int number) { process_->signal(number); }
  bool start();

 private:
  bool waitUntilUp();

  const TempFolder& folder_;
  std::vector<std::string> extra_;
  std::string name_;
  int port_ = 0;
  std::unique_ptr<ChildProcess> process_;
  bool ready_ = false;
};

}  // namespace zv::showserver::testing
