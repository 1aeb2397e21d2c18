#include "showserver/HttpServer.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/post.hpp>

#include "showserver/HttpSession.h"
#include "showserver/ServerLog.h"

namespace zv::showserver {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

std::vector<std::unique_ptr<net::io_context>> makeContexts(unsigned threads) {
  std::vector<std::unique_ptr<net::io_context>> contexts;
  for (unsigned i = 0; i < std::max(threads, 1u); ++i) contexts.push_back(std::make_unique<net::io_context>(1));
  return contexts;
}

// An exception out of a handler must not end the server: log it and go on with the others.
void runGuarded(net::io_context& context) {
  for (;;) {
    try {
      context.run();
      return;
    } catch (const std::exception& error) {
      ServerLog::error(std::string("I/O thread: ") + error.what());
    } catch (...) {
      ServerLog::error("I/O thread: unknown exception");
    }
  }
}

}  // namespace

HttpServer::HttpServer(ShowService& service, OperatorNetworks operators, const tcp::endpoint& endpoint,
                       unsigned threads, HttpLimits limits)
    : service_(service),
      operators_(std::move(operators)),
      limits_(limits),
      connections_(limits.connectionsPerAddress),
      reserve_(::open("/dev/null", O_RDONLY | O_CLOEXEC)),
      contexts_(makeContexts(threads)),
      acceptor_(*contexts_.front()),
      retry_(*contexts_.front()) {
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(tcp::acceptor::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(net::socket_base::max_listen_connections);
  endpoint_ = acceptor_.local_endpoint();
}

HttpServer::~HttpServer() {
  stop();
  if (reserve_ >= 0) ::close(reserve_);
}

void HttpServer::start() {
  accept();
  for (auto& context : contexts_) {
    guards_.push_back(net::make_work_guard(*context));
    threads_.emplace_back([&context] { runGuarded(*context); });
  }
}

void HttpServer::stop() {
  if (stopped_.exchange(true)) return;
  net::post(acceptor_.get_executor(), [this] {
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    retry_.cancel();
  });
  guards_.clear();
  for (auto& context : contexts_) context->stop();
  for (auto& thread : threads_) thread.join();
  threads_.clear();
}

net::io_context& HttpServer::nextContext() {
  auto& context = *contexts_[next_];
  next_ = (next_ + 1) % contexts_.size();
  return context;
}

void HttpServer::accept() {
  acceptor_.async_accept(nextContext(), [this](boost::system::error_code error, tcp::socket socket) {
    if (error == net::error::operation_aborted || !acceptor_.is_open()) return;
    if (error) return onAcceptFailure(error);
    boost::system::error_code peerError;
    auto peer = socket.remote_endpoint(peerError);
    auto slot = peerError ? std::nullopt : connections_.take(peer.address());
    if (slot) {
      std::make_shared<HttpSession>(std::move(socket), std::move(*slot), service_, operators_, limits_)->start();
    } else {
      // That address holds all its connections already: this one goes at once, the others stay.
      socket.close(peerError);
    }
    accept();
  });
}

void HttpServer::onAcceptFailure(const boost::system::error_code& error) {
  // Connections already open are unaffected; new ones are turned away, and the log says so
  // once a second rather than once a connection.
  bool outOfDescriptors = error == net::error::no_descriptors || error.value() == ENFILE;
  bool shed = outOfDescriptors && shedOneConnection();
  if (auto line = acceptFailures_.pass("accept failed: " + error.message() +
                                       (shed ? "; the waiting connection was closed" : ""))) {
    ServerLog::warning(*line);
  }
  if (shed) return accept();
  retry_.expires_after(std::chrono::milliseconds(100));
  retry_.async_wait([this](boost::system::error_code waitError) {
    if (!waitError) accept();
  });
}

// Frees the reserve descriptor for a moment to accept the oldest waiting connection and close it.
bool HttpServer::shedOneConnection() {
  if (reserve_ < 0) reserve_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);  // lost in an earlier shortage
  if (reserve_ < 0) return false;
  ::close(reserve_);
  int waiting = ::accept4(acceptor_.native_handle(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (waiting >= 0) ::close(waiting);
  reserve_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  return waiting >= 0 && reserve_ >= 0;
}

}  // namespace zv::showserver
