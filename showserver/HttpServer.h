#pragma once
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>
#include <thread>
#include <vector>

#include "showserver/ConnectionLimit.h"
#include "showserver/HttpLimits.h"
#include "showserver/LogThrottle.h"
#include "showserver/OperatorNetworks.h"
#include "showserver/ShowService.h"

namespace zv::showserver {

// The HTTP front end: one acceptor, and one io_context per thread; each accepted connection lives
// on one of them in turn, so a connection never needs a lock of its own.
class HttpServer {
 public:
  // Binds at once; throws std::system_error when the address cannot be had.
  HttpServer(ShowService& service, OperatorNetworks operators, const boost::asio::ip::tcp::endpoint& endpoint,
             unsigned threads, HttpLimits limits = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  boost::asio::ip::tcp::endpoint endpoint() const { return endpoint_; }
  void start();  // starts the threads and returns
  void stop();   // closes everything and joins the threads; safe to call twice

 private:
  using Context = boost::asio::io_context;
  using WorkGuard = boost::asio::executor_work_guard<Context::executor_type>;

  void accept();
  void onAcceptFailure(const boost::system::error_code& error);
  bool shedOneConnection();
  Context& nextContext();

  ShowService& service_;
  OperatorNetworks operators_;
  HttpLimits limits_;
  ConnectionLimit connections_;  // before the contexts: their sessions give their slots back
  // A descriptor kept free, so that with all others in use a connection can still be accepted
  // and closed at once instead of waiting unanswered in the backlog.
  int reserve_ = -1;
  LogThrottle acceptFailures_;
  std::vector<std::unique_ptr<Context>> contexts_;
  std::vector<WorkGuard> guards_;
  std::vector<std::thread> threads_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::ip::tcp::endpoint endpoint_;
  boost::asio::steady_timer retry_;
  std::size_t next_ = 0;
  std::atomic<bool> stopped_{false};
};

}  // namespace zv::showserver
