#include "showserver/HttpServer.h"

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

}  // namespace

HttpServer::HttpServer(ShowService& service, OperatorNetworks operators, const tcp::endpoint& endpoint,
                       unsigned threads, HttpLimits limits)
    : service_(service),
      operators_(std::move(operators)),
      limits_(limits),
      contexts_(makeContexts(threads)),
      acceptor_(*contexts_.front()),
      retry_(*contexts_.front()) {
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(tcp::acceptor::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(net::socket_base::max_listen_connections);
  endpoint_ = acceptor_.local_endpoint();
}

HttpServer::~HttpServer() { stop(); }

void HttpServer::start() {
  accept();
  for (auto& context : contexts_) {
    guards_.push_back(net::make_work_guard(*context));
    threads_.emplace_back([&context] { context->run(); });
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
    if (error) {
      // Out of file descriptors and the like: keep serving the connections we have, try again soon.
      ServerLog::warning("accept failed: " + error.message());
      retry_.expires_after(std::chrono::milliseconds(100));
      retry_.async_wait([this](boost::system::error_code waitError) {
        if (!waitError) accept();
      });
      return;
    }
    std::make_shared<HttpSession>(std::move(socket), service_, operators_, limits_)->start();
    accept();
  });
}

}  // namespace zv::showserver
