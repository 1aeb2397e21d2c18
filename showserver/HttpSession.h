#pragma once
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <memory>
#include <optional>

#include "showserver/Answer.h"
#include "showserver/ConnectionLimit.h"
#include "showserver/FileAnswer.h"
#include "showserver/HttpLimits.h"
#include "showserver/OperatorNetworks.h"
#include "showserver/SessionStream.h"
#include "showserver/ShowService.h"
#include "showserver/StaticFiles.h"

namespace zv::showserver {

// One client connection: reads a request, answers it, and reads the next one while the client
// keeps the connection alive. Runs on the single thread of its socket's io_context. With a web
// folder, every path but the API's is one of its files; on a plain connection of a server that
// also speaks HTTPS (httpsPort not 0), such a path is redirected there instead.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(SessionStream stream, ConnectionLimit::Slot slot, ShowService& service,
              const OperatorNetworks& operators, const HttpLimits& limits, StaticFiles* files = nullptr,
              std::uint16_t httpsPort = 0);

  void start();

 private:
  using Request = boost::beast::http::request<boost::beast::http::string_body>;

  void read();
  void waitForRequest();
  void parseBuffered();
  void readMore();
  bool headTooLong(std::size_t parsed);
  bool owesContinue() const;
  void sendContinue();
  void onRead(boost::beast::error_code error);
  unsigned statusFor(boost::beast::error_code error) const;
  void handle(const Request& request);
  void send(Answer answer, bool keepAlive);
  void sendFile(FileAnswer answer, bool keepAlive);
  void onWrite(bool keepAlive, boost::beast::error_code error);
  void close();
  void lingerThenClose();
  void discardInput();

  SessionStream stream_;
  ConnectionLimit::Slot slot_;
  boost::beast::flat_buffer buffer_;  // bounded: limits_.readBufferBytes()
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  boost::beast::http::response<boost::beast::http::string_body> response_;
  std::optional<FileAnswer> file_;  // the file answer being written
  ShowService& service_;
  const HttpLimits& limits_;
  StaticFiles* files_;
  std::uint16_t httpsPort_;
  bool fromOperator_ = false;
  static constexpr std::size_t kLastChunkBytes = 5;
  std::size_t resumeAt_ = 0;      // the buffered bytes the parser is handed again after "need more"
  std::size_t headBytes_ = 0;     // of this request's head, parsed so far
  bool headDeadlineSet_ = false;
  bool continueSent_ = false;    // "100 Continue" written for this request  // the request's deadline runs from its first bytes, set once
  bool answered_ = false;  // this request has its answer; a second one would be a bug, dropped
  std::string peer_;
};

}  // namespace zv::showserver
