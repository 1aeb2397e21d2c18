#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zv::testing {

// A bare HTTP/1.1 listener on 127.0.0.1 for client tests: it takes every connection, reads one
// request from it and then does only what the test says (answer, hang up, or nothing at all), so
// a test can answer requests in any order or never.
class LoopbackServer {
 public:
  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& pathAndQuery) const;

  // Request targets ("/a?b") received so far, in arrival order.
  std::vector<std::string> targets() const;
  std::size_t requestCount() const;

  // Writes raw bytes as the answer to request #index and closes that connection.
  void reply(std::size_t index, const std::string& raw);
  // Closes the connection of request #index without a word.
  void hangUp(std::size_t index);

  static std::string response(int status, const std::string& body, const std::string& extraHeaders = "");

 private:
  struct Connection {
    int fd;
    std::string target;
  };

  void acceptLoop();
  void serve(int fd);
  int connectionFd(std::size_t index);

  int listenFd_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<Connection> connections_;
  std::vector<std::thread> readers_;
  std::thread acceptor_;
  bool stopping_ = false;
};

}  // namespace zv::testing
