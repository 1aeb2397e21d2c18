#include "showserver/HttpSession.h"

#include <boost/asio/dispatch.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include "server/Protocol.h"
#include "showserver/ServerLog.h"

namespace zv::showserver {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

HttpSession::HttpSession(net::ip::tcp::socket socket, ShowService& service, const OperatorNetworks& operators,
                         const HttpLimits& limits)
    : stream_(std::move(socket)), buffer_(limits.readBufferBytes()), service_(service), limits_(limits) {
  beast::error_code error;
  auto remote = stream_.socket().remote_endpoint(error);
  if (!error) {
    fromOperator_ = operators.contains(remote.address());
    peer_ = remote.address().to_string();
  }
  stream_.socket().set_option(net::ip::tcp::no_delay(true), error);
}

void HttpSession::start() { read(); }

void HttpSession::read() {
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(limits_.headerBytes));
  parser_->body_limit(limits_.bodyBytes);
  stream_.expires_after(limits_.idle);
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code error, std::size_t) { self->onRead(error); });
}

void HttpSession::onRead(beast::error_code error) {
  if (error == http::error::end_of_stream || error == beast::error::timeout || error == net::error::operation_aborted ||
      error == net::error::connection_reset || error == net::error::eof) {
    return close();
  }
  if (error) {
    // Not HTTP, or too big: tell the client once, then drop this connection only.
    ServerLog::request("malformed request from " + peer_ + ": " + error.message());
    return send(Answer::error(statusFor(error), "malformed HTTP request: " + error.message()), false);
  }
  handle(parser_->get());
}

unsigned HttpSession::statusFor(beast::error_code error) const {
  if (error == http::error::header_limit) return 431;
  if (error == http::error::body_limit) return 413;
  // The buffer is full: still in the head, or in the body's chunk framing and trailers.
  if (error == http::error::buffer_overflow) return parser_->is_header_done() ? 413 : 431;
  return 400;
}

void HttpSession::handle(const Request& request) {
  bool keepAlive = request.keep_alive();
  std::string_view target(request.target().data(), request.target().size());
  if (ServerLog::verbose()) {
    ServerLog::request(peer_ + " " + std::string(request.method_string()) + " " + std::string(target));
  }
  if (request.method() != http::verb::get) return send(Answer::error(405, "only GET is served"), keepAlive);
  auto mark = target.find('?');
  if (target.substr(0, mark) != protocol::kScriptPath) {
    return send(Answer::error(404, "no such path; the server answers " + std::string(protocol::kScriptPath) + "?QUERY"),
                keepAlive);
  }
  std::string_view query = mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
  service_.handle(query, fromOperator_, [self = shared_from_this(), keepAlive](Answer answer) {
    // A journal commit answers from its own thread: hop back onto this connection's thread.
    auto executor = self->stream_.get_executor();
    net::dispatch(executor, [self, keepAlive, answer = std::move(answer)]() mutable {
      self->send(std::move(answer), keepAlive);
    });
  });
}

void HttpSession::send(Answer answer, bool keepAlive) {
  response_ = {};
  response_.version(11);
  response_.result(answer.httpStatus);
  response_.set(http::field::content_type, "application/json");
  response_.set(http::field::cache_control, "no-store");
  response_.keep_alive(keepAlive);
  response_.body() = std::move(answer.body);
  response_.prepare_payload();
  stream_.expires_after(limits_.idle);
  http::async_write(stream_, response_, [self = shared_from_this(), keepAlive](beast::error_code error, std::size_t) {
    self->onWrite(keepAlive, error);
  });
}

void HttpSession::onWrite(bool keepAlive, beast::error_code error) {
  if (error || !keepAlive) return close();
  read();
}

void HttpSession::close() {
  beast::error_code ignored;
  stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
  stream_.socket().close(ignored);
}

}  // namespace zv::showserver
