/*
 * Accepts connections on several listeners and spreads them over I/O threads, each running its own
 * io_context. The acceptors and their retry timers live on the first context, while accepted
 * sockets are dealt out in turn and handed to an HttpSession together with their address slot.
 * Each accept handler starts the next accept, so a listener has one accept pending at a time;
 * failures go through onAcceptFailure, which resumes the loop at once or after a pause. start
 * launches the threads, and stop ends and joins them.
 */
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

// The hint 1 tells asio that a single thread runs each context. A thread count of 0 still yields
// one context, which the listeners need.
std::vector<std::unique_ptr<net::io_context>> makeContexts(unsigned threads) {
  std::vector<std::unique_ptr<net::io_context>> contexts;
  for (unsigned i = 0; i < std::max(threads, 1u); ++i) contexts.push_back(std::make_unique<net::io_context>(1));
  return contexts;
}

// An exception out of a handler must not end the server: log it and go on with the others.
void runGuarded(net::io_context& context) {
  for (;;) {
    try {
      // run returns normally when the context is stopped or out of work. After an exception it may
      // simply be called again, with no restart.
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

HttpServer::Listener::Listener(Context& context, const HttpListener& listener)
    : acceptor(context), retry(context), tls(listener.tls) {
  acceptor.open(listener.endpoint.protocol());
  acceptor.set_option(tcp::acceptor::reuse_address(true));
  acceptor.bind(listener.endpoint);
  acceptor.listen(net::socket_base::max_listen_connections);
  // Read back after binding, so that a request for port 0 shows the port the system chose.
  endpoint = acceptor.local_endpoint();
}

HttpServer::HttpServer(ShowService& service, OperatorNetworks operators, const tcp::endpoint& endpoint,
                       unsigned threads, HttpLimits limits)
    : HttpServer(service, std::move(operators), std::vector<HttpListener>{{endpoint, nullptr}}, threads, limits, nullptr) {}

HttpServer::HttpServer(ShowService& service, OperatorNetworks operators, const std::vector<HttpListener>& listeners,
                       unsigned threads, HttpLimits limits, std::shared_ptr<StaticFiles> files)
    : service_(service),
      operators_(std::move(operators)),
      limits_(limits),
      connections_(limits.connectionsPerAddress),
      reserve_(::open("/dev/null", O_RDONLY | O_CLOEXEC)),
      contexts_(makeContexts(threads)),
      files_(std::move(files)) {
  for (const auto& listener : listeners) {
    listeners_.push_back(std::make_unique<Listener>(*contexts_.front(), listener));
    // With several TLS listeners the first one's port is kept; plain listeners pass it to their
    // sessions as the redirect port.
    if (listener.tls && !httpsPort_) httpsPort_ = listeners_.back()->endpoint.port();
  }
}

HttpServer::~HttpServer() {
  // The threads must be joined before reserve_ is closed, since shedOneConnection uses it on the
  // first context's thread.
  stop();
  if (reserve_ >= 0) ::close(reserve_);
}

void HttpServer::start() {
  // Done before any thread exists: accept moves next_ without a lock, and later calls come from
  // handlers on the first context alone.
  for (auto& listener : listeners_) accept(*listener);
  for (auto& context : contexts_) {
    // Without a guard, run would return at once on a context that has no connection yet, and its
    // thread would end.
    guards_.push_back(net::make_work_guard(*context));
    threads_.emplace_back([&context] { runGuarded(*context); });
  }
}

void HttpServer::stop() {
  // The destructor calls stop again after an explicit stop; the exchange turns that second call
  // into a no-op.
  if (stopped_.exchange(true)) return;
  net::post(*contexts_.front(), [this] {
    boost::system::error_code ignored;
    for (auto& listener : listeners_) {
      listener->acceptor.close(ignored);
      listener->retry.cancel();
    }
  });
  guards_.clear();
  for (auto& context : contexts_) context->stop();
  // Joins the I/O threads, so stop must not be called from a handler running on one of them.
  for (auto& thread : threads_) thread.join();
  threads_.clear();
}

net::io_context& HttpServer::nextContext() {
  auto& context = *contexts_[next_];
  next_ = (next_ + 1) % contexts_.size();
  return context;
}

void HttpServer::accept(Listener& listener) {
  // The new socket belongs to the chosen context, but this handler runs on the acceptor's own.
  listener.acceptor.async_accept(nextContext(), [this, &listener](boost::system::error_code error, tcp::socket socket) {
    if (error == net::error::operation_aborted || !listener.acceptor.is_open()) return;
    if (error) return onAcceptFailure(listener, error);
    boost::system::error_code peerError;
    auto peer = socket.remote_endpoint(peerError);
    // A client that has already gone has no remote endpoint; it gets no slot and is closed below
    // like one over the limit.
    auto slot = peerError ? std::nullopt : connections_.take(peer.address());
    if (slot) {
      auto stream = listener.tls ? SessionStream(std::move(socket), *listener.tls) : SessionStream(std::move(socket));
      std::uint16_t redirect = listener.tls ? 0 : httpsPort_;
      // No pointer to the session is kept here, so it has to keep itself alive through its own
      // pending operations.
      std::make_shared<HttpSession>(std::move(stream), std::move(*slot), service_, operators_, limits_, files_.get(),
                                    redirect)
          ->start();
    } else {
      // That address holds all its connections already: this one goes at once, the others stay.
      socket.close(peerError);
    }
    accept(listener);
  });
}

void HttpServer::onAcceptFailure(Listener& listener, const boost::system::error_code& error) {
  // Connections already open are unaffected; new ones are turned away, and the log says so
  // once a second rather than once a connection.
  bool outOfDescriptors = error == net::error::no_descriptors || error.value() == ENFILE;
  // Shedding is tried just for descriptor shortages, whether of this process or, with ENFILE, of
  // the whole system.
  bool shed = outOfDescriptors && shedOneConnection(listener);
  if (auto line = acceptFailures_.pass("accept failed: " + error.message() +
                                       (shed ? "; the waiting connection was closed" : ""))) {
    ServerLog::warning(*line);
  }
  // After shedding, the queue is one shorter and accepting can go on. Otherwise the same
  // connection could fail again immediately, so the 100 ms pause keeps the loop from spinning.
  if (shed) return accept(listener);
  listener.retry.expires_after(std::chrono::milliseconds(100));
  listener.retry.async_wait([this, &listener](boost::system::error_code waitError) {
    if (!waitError) accept(listener);
  });
}

// Frees the reserve descriptor for a moment to accept the oldest waiting connection and close it.
bool HttpServer::shedOneConnection(Listener& listener) {
  if (reserve_ < 0) reserve_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);  // lost in an earlier shortage
  if (reserve_ < 0) return false;
  ::close(reserve_);
  int waiting = ::accept4(listener.acceptor.native_handle(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (waiting >= 0) ::close(waiting);
  reserve_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // Both must hold: if the reserve could not be reopened, the caller takes the pause instead, and
  // the next shortage tries to open it again.
  return waiting >= 0 && reserve_ >= 0;
}

}  // namespace zv::showserver
