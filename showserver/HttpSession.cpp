#include "showserver/HttpSession.h"

#include <algorithm>
#include <boost/asio/dispatch.hpp>
#include <cctype>
#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include "server/Protocol.h"
#include "showserver/HostPort.h"
#include "showserver/HttpsRedirect.h"
#include "showserver/PhoneHeader.h"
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

std::string_view trim(beast::string_view value) {
  std::string_view text(value.data(), value.size());
  auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Counts the codings of one Transfer-Encoding field; false on any coding but chunked.
bool onlyChunked(beast::string_view list, std::size_t& codings) {
  for (std::size_t start = 0; start <= list.size();) {
    auto comma = std::min(list.find(',', start), list.size());
    auto coding = trim(list.substr(start, comma - start));
    start = comma + 1;
    if (!coding.empty() && (lower(coding) != "chunked" || ++codings > 1)) return false;
  }
  return true;
}

// An Origin ("SCHEME://HOST[:PORT]") names this server when its scheme is ours and its host and
// port are those the request was sent to (Host), the scheme's default port standing for none.
// Compared parsed, so that no look-alike ("http://HOST.other.example", "http://HOST:80@other")
// passes for the server's own page.
bool sameOrigin(std::string_view origin, std::string_view hostField) {
  const std::string text = lower(origin);
  std::uint16_t defaultPort = 0;
  std::string_view rest;
  if (text.starts_with("http://")) {
    defaultPort = 80, rest = std::string_view(text).substr(7);
  } else if (text.starts_with("https://")) {
    defaultPort = 443, rest = std::string_view(text).substr(8);
  } else {
    return false;  // "null", and any other scheme
  }
  try {
    const HostPort page = HostPort::parse(rest);
    const HostPort self = HostPort::parse(lower(hostField));
    return !self.host.empty() && page.host == self.host && page.port.value_or(defaultPort) == self.port.value_or(defaultPort);
  } catch (const std::invalid_argument&) {
    return false;  // not an address at all
  }
}

// A target in absolute form ("http://HOST/server/index.php?..."), as a client sends it to a proxy,
// names the same resource as its path and query: every HTTP/1.1 server accepts both.
std::string_view originForm(std::string_view target) {
  const std::string scheme = lower(target.substr(0, std::min<std::size_t>(target.size(), 8)));
  std::size_t start = scheme.starts_with("http://") ? 7 : scheme.starts_with("https://") ? 8 : 0;
  if (start == 0) return target;
  const auto path = target.find_first_of("/?", start);
  if (path == std::string_view::npos) return "/";
  return target.substr(path);
}

// What the head says about a request beyond its target, found in one pass over its fields.
struct HeadChecks {
  // The only transfer coding a request may carry is "chunked" alone. Anything else would be read
  // as a request without a body, and its body then as the next request on the connection.
  bool badTransferCoding = false;
  // A browser sending it for a page of another site: Sec-Fetch-Site says so, and Origin for
  // script requests.
  bool foreignPage = false;
};

HeadChecks inspect(const http::request<http::string_body>& request) {
  HeadChecks checks;
  std::size_t codings = 0;
  bool codingField = false;
  for (const auto& field : request) {
    if (field.name() == http::field::transfer_encoding) {
      codingField = true;
      if (!onlyChunked(field.value(), codings)) checks.badTransferCoding = true;
    } else if (field.name() == http::field::origin) {
      if (!sameOrigin(trim(field.value()), trim(request[http::field::host]))) checks.foreignPage = true;
    } else if (beast::iequals(field.name_string(), "Sec-Fetch-Site")) {
      auto site = lower(trim(field.value()));
      if (site != "same-origin" && site != "none") checks.foreignPage = true;
    }
  }
  if (codingField && codings == 0) checks.badTransferCoding = true;
  return checks;
}

}  // namespace

HttpSession::HttpSession(SessionStream stream, ConnectionLimit::Slot slot, ShowService& service,
                         const OperatorNetworks& operators, const HttpLimits& limits, StaticFiles* files,
                         std::uint16_t httpsPort)
    : stream_(std::move(stream)),
      slot_(std::move(slot)),
      buffer_(limits.readBufferBytes()),
      service_(service),
      limits_(limits),
      files_(files),
      httpsPort_(httpsPort) {
  beast::error_code error;
  auto remote = stream_.socket().remote_endpoint(error);
  if (!error) {
    fromOperator_ = operators.contains(remote.address());
    peer_ = remote.address().to_string();
  }
  stream_.socket().set_option(net::ip::tcp::no_delay(true), error);
}

// A client that opens TLS and then says nothing gets no longer than one request would.
void HttpSession::start() {
  stream_.expires_after(limits_.head);
  stream_.handshake([self = shared_from_this()](beast::error_code error) {
    if (!error) return self->read();
    ServerLog::request("TLS handshake with " + self->peer_ + " failed: " + error.message());
    self->close();
  });
}

void HttpSession::read() {
  answered_ = false;
  headDeadlineSet_ = false;
  continueSent_ = false;
  headBytes_ = 0;
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(limits_.headerBytes));
  parser_->body_limit(limits_.bodyBytes);
  if (buffer_.size() == 0) return waitForRequest();
  parseBuffered();  // the client sent the next request already
}

// Between requests the idle time applies; the request's own deadline starts with its first bytes.
void HttpSession::waitForRequest() {
  stream_.expires_after(limits_.idle);
  stream_.async_read_some(buffer_.prepare(std::min<std::size_t>(4096, buffer_.max_size())),
                          [self = shared_from_this()](beast::error_code error, std::size_t bytes) {
                            if (error) return self->onRead(error);
                            self->buffer_.commit(bytes);
                            self->parseBuffered();
                          });
}

// A request usually comes whole in one read: parsed here, it needs no further read nor deadline.
// After "need more" the bytes left are handed to the parser again only with more behind them
// (Beast's own read would parse them a second time as they are, which its chunk parser does not
// expect).
void HttpSession::parseBuffered() {
  for (;;) {
    beast::error_code error;
    const bool inHead = !parser_->is_header_done();
    auto used = parser_->put(buffer_.data(), error);
    buffer_.consume(used);
    if (error && error != http::error::need_more) return onRead(error);
    if (inHead && headTooLong(used)) return onRead(http::error::header_limit);
    if (parser_->is_done()) return onRead({});
    if (owesContinue()) return sendContinue();
    if (error == http::error::need_more || used == 0) {
      // Beast's chunk parser asserts when it meets the last chunk again with fewer than five bytes
      // ("0\r\n\r\n" is five): in a chunked body, wait for that many before parsing again.
      resumeAt_ = parser_->is_header_done() && parser_->chunked() ? kLastChunkBytes : 0;
      return readMore();
    }
  }
}

// Beast applies its header limit to what one parse sees, so a head that arrives in pieces could
// grow past it; counting the head's bytes ourselves keeps the bound exact, the blank line included.
bool HttpSession::headTooLong(std::size_t parsed) {
  headBytes_ += parsed;
  const std::size_t pending = parser_->is_header_done() ? 0 : buffer_.size();  // all of it head
  return headBytes_ + pending > limits_.headerBytes;
}

// A client that asked to hear before sending its body waits for this, or for its deadline; one
// that sent its body anyway has no need of it.
bool HttpSession::owesContinue() const {
  return !continueSent_ && parser_->is_header_done() && buffer_.size() == 0 &&
         beast::iequals(parser_->get()[http::field::expect], "100-continue");
}

void HttpSession::sendContinue() {
  continueSent_ = true;
  static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
  net::async_write(stream_, net::buffer(kContinue.data(), kContinue.size()),
                   [self = shared_from_this()](beast::error_code error, std::size_t) {
                     if (error) return self->onRead(error);
                     self->parseBuffered();
                   });
}

// The rest of a request that has begun, within its deadline and the buffer's bound.
void HttpSession::readMore() {
  if (!headDeadlineSet_) stream_.expires_after(limits_.head);
  headDeadlineSet_ = true;
  const std::size_t room = buffer_.max_size() - buffer_.size();
  if (room == 0) return onRead(http::error::buffer_overflow);
  stream_.async_read_some(buffer_.prepare(std::min<std::size_t>(4096, room)),
                          [self = shared_from_this()](beast::error_code error, std::size_t bytes) {
                            if (error) return self->onRead(error);
                            self->buffer_.commit(bytes);
                            if (self->buffer_.size() < self->resumeAt_) return self->readMore();
                            self->parseBuffered();
                          });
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
  auto checks = inspect(request);
  if (checks.badTransferCoding) {
    ServerLog::request("refused transfer coding from " + peer_);
    return send(Answer::error(400, "the only transfer coding accepted is chunked"), false);
  }
  target = originForm(target);
  auto mark = target.find('?');
  if (files_ && target.substr(0, mark) != protocol::kScriptPath) {
    return sendFile(httpsPort_ ? httpsRedirect(request, httpsPort_) : files_->answer(request), keepAlive);
  }
  if (request.method() != http::verb::get) return send(Answer::error(405, "only GET is served"), keepAlive);
  if (target.substr(0, mark) != protocol::kScriptPath) {
    return send(Answer::error(404, "no such path; the server answers " + std::string(protocol::kScriptPath) + "?QUERY"),
                keepAlive);
  }
  std::string_view query = mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
  Caller caller{fromOperator_, checks.foreignPage, phoneIdOf(request, peer_), seatCodeOf(request)};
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

void HttpSession::sendFile(FileAnswer answer, bool keepAlive) {
  if (answered_) return;
  answered_ = true;
  file_ = std::move(answer);
  file_->response.keep_alive(keepAlive);
  stream_.expires_after(limits_.idle);
  http::async_write(stream_, file_->response, [self = shared_from_this(), keepAlive](beast::error_code error, std::size_t) {
    self->file_.reset();
    self->onWrite(keepAlive, error);
  });
}

void HttpSession::onWrite(bool keepAlive, beast::error_code error) {
  if (error) return close();
  if (!keepAlive) return lingerThenClose();
  read();
}

void HttpSession::lingerThenClose() {
  beast::error_code ignored;
  stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
  buffer_.clear();
  stream_.expires_after(limits_.linger);
  discardInput();
}

// Until the client hangs up too, or the linger time is out.
void HttpSession::discardInput() {
  stream_.async_read_some(buffer_.prepare(buffer_.max_size()), [self = shared_from_this()](beast::error_code error, std::size_t) {
    if (error) return self->close();
    self->discardInput();
  });
}

void HttpSession::close() {
  beast::error_code ignored;
  stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
  stream_.socket().close(ignored);
}

}  // namespace zv::showserver
