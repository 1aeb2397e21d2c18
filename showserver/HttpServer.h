#pragma once
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>
#include <thread>
#include <vector>

#include "showserver/ConnectionLimit.h"
#include "showserver/HttpLimits.h"
#include "showserver/LogThrottle.h"
#include "showserver/OperatorNetworks.h"
#include "showserver/ShowService.h"
#include "showserver/StaticFiles.h"

namespace zv::showserver {

// One address the server listens on; with a TLS context, its connections speak HTTPS.
struct HttpListener {
  boost::asio::ip::tcp::endpoint endpoint;
  std::shared_ptr<boost::asio::ssl::context> tls;
};

// The HTTP front end: one acceptor, and one io_context per thread; each accepted connection lives
// on one of them in turn, so a connection never needs a lock of its own. Several listeners (HTTPS
// for the phones, plain HTTP for the console) share the threads and the per-address limit.
class HttpServer {
 public:
  // Binds at once; throws std::system_error when the address cannot be had.
  HttpServer(ShowService& service, OperatorNetworks operators, const boost::asio::ip::tcp::endpoint& endpoint,
             unsigned threads, HttpLimits limits = {});
  // files: the web folder served beside the API, or null. With a TLS listener among them, the
  // plain listeners redirect page requests to it and serve only the API.
  HttpServer(ShowService& service, OperatorNetworks operators, const std::vector<HttpListener>& listeners,
             unsigned threads, HttpLimits limits, std::shared_ptr<StaticFiles> files);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // The bound address of listener `index` (in the order given), its port chosen when 0 was asked.
  boost::asio::ip::tcp::endpoint endpoint(std::size_t index = 0) const { return listeners_.at(index)->endpoint; }
  void start();  // starts the threads and returns
  void stop();   // closes everything and joins the threads; safe to call twice

 private:
  using Context = boost::asio::io_context;
  using WorkGuard = boost::asio::executor_work_guard<Context::executor_type>;

  struct Listener {
    Listener(Context& context, const HttpListener& listener);
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::steady_timer retry;
    boost::asio::ip::tcp::endpoint endpoint;
    std::shared_ptr<boost::asio::ssl::context> tls;
  };

  void accept(Listener& listener);
  void onAcceptFailure(Listener& listener, const boost::system::error_code& error);
  bool shedOneConnection(Listener& listener);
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
  std::shared_ptr<StaticFiles> files_;
  std::uint16_t httpsPort_ = 0;  // the first TLS listener's, once bound; 0 without one
  std::vector<std::unique_ptr<Listener>> listeners_;  // all on the first context
  std::size_t next_ = 0;
  std::atomic<bool> stopped_{false};
};

}  // namespace zv::showserver
