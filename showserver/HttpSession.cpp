#include "showserver/HttpSession.h"

#include <algorithm>
#include <boost/asio/dispatch.hpp>
#include <cctype>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include "server/Protocol.h"
#include "showserver/ServerLog.h"

namespace zv::showserver {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

namespace {

std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

std::string_view trim(std::string_view text) {
  auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The only transfer coding a request may carry is "chunked" alone. Anything else would be read as
// a request without a body, and its body then as the next request on the connection.
bool unacceptableTransferCoding(const http::request<http::string_body>& request) {
  std::size_t codings = 0;
  for (auto field = request.find(http::field::transfer_encoding);
       field != request.end() && field->name() == http::field::transfer_encoding; ++field) {
    std::string_view list(field->value().data(), field->value().size());
    for (std::size_t start = 0; start <= list.size();) {
      auto comma = std::min(list.find(',', start), list.size());
      auto coding = trim(list.substr(start, comma - start));
      start = comma + 1;
      if (coding.empty()) continue;
      if (lower(coding) != "chunked" || ++codings > 1) return true;
    }
  }
  return codings == 0 && request.count(http::field::transfer_encoding) > 0;
}

// Browsers say where a request comes from: Sec-Fetch-Site, and Origin for script requests.
bool fromForeignPage(const http::request<http::string_body>& request) {
  if (auto site = request.find("Sec-Fetch-Site"); site != request.end()) {
    auto value = lower(trim(std::string_view(site->value().data(), site->value().size())));
    if (value != "same-origin" && value != "none") return true;
  }
  auto origin = request.find(http::field::origin);
  if (origin == request.end()) return false;
  auto value = lower(trim(std::string_view(origin->value().data(), origin->value().size())));
  auto host = lower(trim(std::string_view(request[http::field::host].data(), request[http::field::host].size())));
  return host.empty() || (value != "http://" + host && value != "https://" + host);
}

}  // namespace

HttpSession::HttpSession(net::ip::tcp::socket socket, ConnectionLimit::Slot slot, ShowService& service,
                         const OperatorNetworks& operators, const HttpLimits& limits)
    : stream_(std::move(socket)), slot_(std::move(slot)), buffer_(limits.readBufferBytes()), service_(service), limits_(limits) {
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
  answered_ = false;
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(limits_.headerBytes));
  parser_->body_limit(limits_.bodyBytes);
  if (buffer_.size() == 0) return waitForRequest();
  readRequest();  // the client sent the next request already
}

// Between requests the idle time applies; the request's own deadline starts with its first bytes.
void HttpSession::waitForRequest() {
  stream_.expires_after(limits_.idle);
  stream_.async_read_some(buffer_.prepare(std::min<std::size_t>(4096, buffer_.max_size())),
                          [self = shared_from_this()](beast::error_code error, std::size_t bytes) {
                            if (error) return self->onRead(error);
                            self->buffer_.commit(bytes);
                            self->readRequest();
                          });
}

void HttpSession::readRequest() {
  stream_.expires_after(limits_.head);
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
  if (unacceptableTransferCoding(request)) {
    ServerLog::request("refused transfer coding from " + peer_);
    return send(Answer::error(400, "the only transfer coding accepted is chunked"), false);
  }
  if (request.method() != http::verb::get) return send(Answer::error(405, "only GET is served"), keepAlive);
  auto mark = target.find('?');
  if (target.substr(0, mark) != protocol::kScriptPath) {
    return send(Answer::error(404, "no such path; the server answers " + std::string(protocol::kScriptPath) + "?QUERY"),
                keepAlive);
  }
  std::string_view query = mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
  Caller caller{fromOperator_, fromOperator_ && fromForeignPage(request)};
  service_.handle(query, caller, [self = shared_from_this(), keepAlive](Answer answer) {
    // A journal commit answers from its own thread: hop back onto this connection's thread.
    auto executor = self->stream_.get_executor();
    net::dispatch(executor, [self, keepAlive, answer = std::move(answer)]() mutable {
      self->send(std::move(answer), keepAlive);
    });
  });
}

void HttpSession::send(Answer answer, bool keepAlive) {
  if (answered_) return;
  answered_ = true;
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
