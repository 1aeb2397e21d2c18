/*
 * Relays TCP between clients on one loopback port and a server on another, and on demand refuses
 * connections, cuts running ones or holds answers back. One thread accepts, and each relayed
 * connection gets a detached thread that copies bytes both ways. The mutex guards the connection
 * list and the delay function. A cut shuts the sockets down, which wakes the relay thread so that
 * it ends by itself.
 */
#include "platform/net/FlakyProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace zv {

// shut() can be called from outside the relay thread, so it leaves the descriptors open: closing
// them there could let the system reuse a number the relay still polls. They close when the last
// shared_ptr goes.
struct FlakyProxy::Connection {
  int client = -1;
  int server = -1;
  std::atomic<bool> cut{false};
  ~Connection() {
    if (client >= 0) ::close(client);
    if (server >= 0) ::close(server);
  }
  void shut() {
    cut = true;
    if (client >= 0) ::shutdown(client, SHUT_RDWR);
    if (server >= 0) ::shutdown(server, SHUT_RDWR);
  }
};

namespace {

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

bool sendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // May take only part of the data, hence the loop. MSG_NOSIGNAL makes a closed peer an error
    // here instead of a SIGPIPE that would end the process.
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

// Closes at once with a reset, as a dropped link looks to the client.
void slam(int fd) {
  // Lingering for zero seconds makes close() drop unsent data and send a reset rather than an
  // orderly end.
  linger hard{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  ::close(fd);
}

}  // namespace

FlakyProxy::FlakyProxy(std::uint16_t serverPort) : serverPort_(serverPort) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error(std::string("proxy socket: ") + std::strerror(errno));
  const int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  // Port 0 lets the system pick a free port, which getsockname writes back into address.
  sockaddr_in address = loopback(0);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 128) != 0) {
    // Copied before close() can change errno. The destructor doesn't run when the constructor
    // throws, so the listener is closed here.
    const std::string why = std::strerror(errno);
    ::close(listener_);
    throw std::runtime_error("proxy listen: " + why);
  }
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

FlakyProxy::~FlakyProxy() {
  // Set first so the woken accept loop sees it. Joining the acceptor before cutAll() means no
  // connection is added afterwards, and the wait on relaying_ keeps this object alive for the
  // detached threads.
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  if (acceptor_.joinable()) acceptor_.join();
  ::close(listener_);
  cutAll();
  while (relaying_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

std::uint16_t FlakyProxy::loopbackPort(const std::string& serverUrl) {
  for (const std::string host : {"http://127.0.0.1:", "http://localhost:"}) {
    if (serverUrl.rfind(host, 0) != 0) continue;
    const std::string rest = serverUrl.substr(host.size());
    // Stops at the first non-digit, so "8080/poll" gives 8080; text without a number gives 0 and
    // is rejected.
    const int port = std::atoi(rest.c_str());
    if (port > 0 && port < 65536) return static_cast<std::uint16_t>(port);
  }
  throw std::invalid_argument("the proxy stands only in front of a loopback server with a port: " + serverUrl);
}

std::string FlakyProxy::urlFor(const std::string& serverUrl) const {
  const auto hostStart = serverUrl.find("://");
  const auto pathStart = serverUrl.find('/', hostStart == std::string::npos ? 0 : hostStart + 3);
  const std::string path = pathStart == std::string::npos ? "/" : serverUrl.substr(pathStart);
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void FlakyProxy::setDown(bool down) {
  // Raised before the cut, so a client that reconnects at once is refused.
  down_ = down;
  if (down) cutAll();
}

void FlakyProxy::setAnswerDelay(AnswerDelay delay) {
  std::lock_guard lock(mutex_);
  delay_ = std::move(delay);
}

FlakyProxy::Delay FlakyProxy::delayFor(const std::string& requestStart) {
  std::lock_guard lock(mutex_);
  // Called under the lock, so calls from several relay threads never overlap.
  return delay_ ? delay_(requestStart) : Delay{0};
}

void FlakyProxy::cutAll() {
  std::lock_guard lock(mutex_);
  for (auto& weak : connections_) {
    // The list holds weak pointers, so it keeps no finished connection's sockets open; those
    // already cut aren't counted again.
    if (auto connection = weak.lock(); connection && !connection->cut) {
      connection->shut();
      ++cut_;
    }
  }
  std::erase_if(connections_, [](const auto& weak) { return weak.expired(); });
}

void FlakyProxy::acceptLoop() {
  while (!stopping_) {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      if (stopping_) return;
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    if (down_) {
      ++refused_;
      slam(client);
      continue;
    }
    auto connection = std::make_shared<Connection>();
    connection->client = client;
    connection->server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in server = loopback(serverPort_);
    if (connection->server < 0 ||
        ::connect(connection->server, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
      continue;  // the server itself is gone: the client's connection closes with it
    }
    const int yes = 1;
    ::setsockopt(connection->client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    ::setsockopt(connection->server, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    std::lock_guard lock(mutex_);
    std::erase_if(connections_, [](const auto& weak) { return weak.expired(); });
    connections_.push_back(connection);
    // Counted before the thread starts, so the destructor can't see zero while a relay is about to
    // run.
    ++relaying_;
    std::thread([this, connection] {
      relay(connection);
      --relaying_;
    }).detach();
  }
}

// Requests go through as they come; the first bytes of each answer wait for the request's delay.
void FlakyProxy::relay(std::shared_ptr<Connection> connection) {
  char buffer[16384];
  std::string requestStart;
  bool answerDue = false;
  pollfd fds[2] = {{connection->client, POLLIN, 0}, {connection->server, POLLIN, 0}};
  while (!stopping_ && !connection->cut) {
    // The 100 ms limit lets an idle relay notice stopping_.
    if (::poll(fds, 2, 100) < 0 && errno != EINTR) break;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t got = ::recv(connection->client, buffer, sizeof buffer, 0);
      if (got <= 0 || !sendAll(connection->server, buffer, static_cast<std::size_t>(got))) break;
      // Bytes arriving before any answer belong to the same request; the first after an answer
      // began start a new one.
      if (!answerDue) requestStart.clear();
      // Pieces of 300 and 900 bytes store 300 + 512 = 812, after which nothing more is added.
      if (requestStart.size() < 512) requestStart.append(buffer, static_cast<std::size_t>(std::min<ssize_t>(got, 512)));
      answerDue = true;
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t got = ::recv(connection->server, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      if (answerDue) {
        answerDue = false;
        const Delay delay = delayFor(requestStart);
        if (delay.count() > 0) {
          ++delayed_;
          const auto until = std::chrono::steady_clock::now() + delay;
          // Sleeps in short steps so that a cut or shutdown ends a long delay early.
          while (!stopping_ && !connection->cut && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
        }
      }
      if (connection->cut || !sendAll(connection->client, buffer, static_cast<std::size_t>(got))) break;
    }
  }
  // Whichever side ended, both are shut, and the connection is marked so cutAll() skips it.
  connection->shut();
}

}  // namespace zv
