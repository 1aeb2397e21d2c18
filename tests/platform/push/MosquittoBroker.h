#pragma once
#include <arpa/inet.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "showserver/ChildProcess.h"

namespace zv::test {

using showserver::testing::ChildProcess;
using showserver::testing::freePort;

// True when something accepts TCP connections on the loopback port.
inline bool acceptsConnections(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// A mosquitto of the test's own on a loopback port, anonymous, keeping nothing on disk.
class MosquittoBroker {
 public:
  MosquittoBroker(std::filesystem::path folder, int port) : folder_(std::move(folder)), port_(port) {}

  // Starts it and waits until it listens; false when it does not within a few seconds.
  bool start() {
    const auto config = folder_ / "mosquitto.conf";
    std::ofstream(config) << "listener " << port_ << " 127.0.0.1\nallow_anonymous true\npersistence false\n";
    process_ = std::make_unique<ChildProcess>("/usr/sbin/mosquitto", std::vector<std::string>{"-c", config.string()},
                                              (folder_ / "mosquitto.log").string());
    for (int i = 0; i < 200; ++i) {
      if (acceptsConnections(port_)) return true;
      if (process_->wait(std::chrono::milliseconds(25))) return false;  // exited: port taken
    }
    return false;
  }
  void kill() { process_.reset(); }
  int port() const { return port_; }
  std::string url() const { return "mqtt://127.0.0.1:" + std::to_string(port_); }

 private:
  std::filesystem::path folder_;
  int port_;
  std::unique_ptr<ChildProcess> process_;
};

// Publishes with libmosquitto, as the show's notification sender would.
class TestPublisher {
 public:
  explicit TestPublisher(int port) {
    mosquitto_lib_init();
    client_ = mosquitto_new(nullptr, true, nullptr);
    connected_ = client_ && mosquitto_connect(client_, "127.0.0.1", port, 10) == MOSQ_ERR_SUCCESS &&
                 mosquitto_loop_start(client_) == MOSQ_ERR_SUCCESS;
  }
  ~TestPublisher() {
    if (!client_) return;
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, false);
    mosquitto_destroy(client_);
  }
  TestPublisher(const TestPublisher&) = delete;
  TestPublisher& operator=(const TestPublisher&) = delete;

  bool connected() const { return connected_; }
  bool publish(const std::string& topic, const std::string& payload) {
    return mosquitto_publish(client_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1,
                             false) == MOSQ_ERR_SUCCESS;
  }

 private:
  mosquitto* client_ = nullptr;
  bool connected_ = false;
};

}  // namespace zv::test
