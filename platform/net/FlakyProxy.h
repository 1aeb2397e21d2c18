#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zv {

// A TCP relay on 127.0.0.1 in front of one server (on loopback too), for trying clients on a bad
// network: while down it cuts every connection and closes new ones at once (the client sees an
// empty reply or a reset), and each answer can be held back for a while before it goes on. A
// connection is one thread; meant for a few dozen clients, not for load.
//   FlakyProxy proxy(serverPort);
//   proxy.setDown(true);                                   // offline
//   proxy.setAnswerDelay([](const std::string& head) {     // per request, by its first line
//     return head.find("get_value") != std::string::npos ? 4500ms : 0ms; });
class FlakyProxy {
 public:
  using Delay = std::chrono::milliseconds;
  // Given the start of a request (its first line at least), how long to hold its answer back.
  using AnswerDelay = std::function<Delay(const std::string& requestStart)>;

  explicit FlakyProxy(std::uint16_t serverPort);
  // In front of the server of this URL, which must be on loopback (std::invalid_argument if not).
  static std::uint16_t loopbackPort(const std::string& serverUrl);
  ~FlakyProxy();
  FlakyProxy(const FlakyProxy&) = delete;
  FlakyProxy& operator=(const FlakyProxy&) = delete;

  std::uint16_t port() const { return port_; }
  // The server's URL with the proxy's port in place of the server's: http://127.0.0.1:PORT/path.
  std::string urlFor(const std::string& serverUrl) const;

  // Down: every open connection is cut, new ones are closed at once. Up: relays again.
  void setDown(bool down);
  bool isDown() const { return down_; }
  void setAnswerDelay(AnswerDelay delay);

  // Counts, for tests and reports.
  std::uint64_t connectionsRefused() const { return refused_; }
  std::uint64_t connectionsCut() const { return cut_; }
  std::uint64_t answersDelayed() const { return delayed_; }

 private:
  struct Connection;
  void acceptLoop();
  void relay(std::shared_ptr<Connection> connection);
  Delay delayFor(const std::string& requestStart);
  void cutAll();

  std::uint16_t serverPort_;
  std::uint16_t port_ = 0;
  int listener_ = -1;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> down_{false};
  std::atomic<std::uint64_t> refused_{0}, cut_{0}, delayed_{0};
  std::atomic<int> relaying_{0};  // relay threads still running (they are detached)
  std::mutex mutex_;              // guards delay_ and connections_
  AnswerDelay delay_;
  std::vector<std::weak_ptr<Connection>> connections_;
  std::thread acceptor_;
};

}  // namespace zv
