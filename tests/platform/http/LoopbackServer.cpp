/*
 * A small HTTP server for tests that holds each request until the test decides what happens to it.
 * One thread accepts connections and starts a reader thread for each; the reader takes in the
 * request head and adds the open socket and its target to a shared list. The test then picks a
 * request by its place in that list and replies or hangs up, which closes the socket. The mutex
 * guards the list and the stop flag, which the threads and the test share.
 */
#include "platform/http/LoopbackServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace zv::testing {

LoopbackServer::LoopbackServer() {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port was left at 0, so the system picks a free one, and getsockname tells which.
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listenFd_, 64) != 0 ||
      getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(listenFd_);
    throw std::runtime_error("cannot listen on loopback");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Wakes the acceptor from its blocking accept4. The flag is set before, so a connection that
  // slips in now is closed instead of served.
  shutdown(listenFd_, SHUT_RDWR);
  acceptor_.join();
  close(listenFd_);
  // Joined after the acceptor, which is the thread that adds readers. One still waiting for its
  // request may hold this up for as long as its 5 s poll.
  for (auto& reader : readers_) reader.join();
  for (auto& connection : connections_) {
    if (connection.fd >= 0) close(connection.fd);
  }
}

std::string LoopbackServer::url(const std::string& pathAndQuery) const {
  return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
}

void LoopbackServer::acceptLoop() {
  for (;;) {
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    std::lock_guard lock(mutex_);
    if (fd < 0 || stopping_) {
      if (fd >= 0) close(fd);
      return;
    }
    readers_.emplace_back([this, fd] { serve(fd); });
  }
}

void LoopbackServer::serve(int fd) {
  // Reads the request head, then files the connection under the request's target.
  std::string head;
  char buffer[1024];
  while (head.find("\r\n\r\n") == std::string::npos) {
    pollfd waiting{fd, POLLIN, 0};
    if (poll(&waiting, 1, 5000) <= 0) break;
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    head.append(buffer, static_cast<std::size_t>(got));
  }
  // A head that broke off before its second space is filed with an empty target, so the request
  // still counts.
  auto firstSpace = head.find(' ');
  auto secondSpace = head.find(' ', firstSpace + 1);
  std::string target = firstSpace == std::string::npos || secondSpace == std::string::npos
                           ? std::string()
                           : head.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  std::lock_guard lock(mutex_);
  connections_.push_back({fd, target});
}

std::vector<std::string> LoopbackServer::targets() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& connection : connections_) out.push_back(connection.target);
  return out;
}

std::size_t LoopbackServer::requestCount() const {
  std::lock_guard lock(mutex_);
  return connections_.size();
}

// Hands the socket over to the caller, who must close it. The -1 left behind keeps the destructor
// from closing it again and makes a second answer to the same request throw.
int LoopbackServer::connectionFd(std::size_t index) {
  std::lock_guard lock(mutex_);
  if (index >= connections_.size() || connections_[index].fd < 0) throw std::out_of_range("no such open request");
  int fd = connections_[index].fd;
  connections_[index].fd = -1;
  return fd;
}

void LoopbackServer::reply(std::size_t index, const std::string& raw) {
  int fd = connectionFd(index);
  std::size_t sent = 0;
  while (sent < raw.size()) {
    // A send may take part of the data, hence the loop. MSG_NOSIGNAL turns a client that has gone
    // into an error return instead of a SIGPIPE that would end the test program.
    ssize_t wrote = send(fd, raw.data() + sent, raw.size() - sent, MSG_NOSIGNAL);
    if (wrote <= 0) break;
    sent += static_cast<std::size_t>(wrote);
  }
  close(fd);
}

void LoopbackServer::hangUp(std::size_t index) { close(connectionFd(index)); }

// Each extra header must bring its own line end, because the blank line that closes the head
// follows directly. A body "1" gives Content-Length: 1.
std::string LoopbackServer::response(int status, const std::string& body, const std::string& extraHeaders) {
  return "HTTP/1.1 " + std::to_string(status) + " Whatever\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

}  // namespace zv::testing
