#pragma once
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <utility>
#include <variant>

namespace zv::showserver {

// A client connection as the HTTP session reads and writes it: plain TCP, or TLS over TCP. The
// deadline (expires_after) is always the TCP layer's, so it covers the TLS handshake and records
// as well as the HTTP bytes inside them.
class SessionStream {
 public:
  using executor_type = boost::beast::tcp_stream::executor_type;

  explicit SessionStream(boost::asio::ip::tcp::socket socket)
      : stream_(std::in_place_index<0>, std::move(socket)) {}
  SessionStream(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context& tls)
      : stream_(std::in_place_index<1>, boost::beast::tcp_stream(std::move(socket)), tls) {}

  bool secure() const { return stream_.index() == 1; }
  executor_type get_executor() { return tcp().get_executor(); }
  boost::beast::tcp_stream& tcp() {
    if (auto* tls = std::get_if<1>(&stream_)) return tls->next_layer();
    return std::get<0>(stream_);
  }
  boost::asio::ip::tcp::socket& socket() { return tcp().socket(); }
  template <class Duration>
  void expires_after(Duration duration) {
    tcp().expires_after(duration);
  }

  // The TLS handshake as a server; a plain stream completes at once (on the executor, as asio
  // handlers must never run inside the call that started them).
  template <class Handler>
  void handshake(Handler&& handler) {
    if (auto* tls = std::get_if<1>(&stream_)) {
      return tls->async_handshake(boost::asio::ssl::stream_base::server, std::forward<Handler>(handler));
    }
    boost::asio::post(get_executor(), [handler = std::forward<Handler>(handler)]() mutable {
      handler(boost::beast::error_code{});
    });
  }

  template <class Buffers, class Handler>
  void async_read_some(const Buffers& buffers, Handler&& handler) {
    if (auto* tls = std::get_if<1>(&stream_)) return tls->async_read_some(buffers, std::forward<Handler>(handler));
    std::get<0>(stream_).async_read_some(buffers, std::forward<Handler>(handler));
  }

  template <class Buffers, class Handler>
  void async_write_some(const Buffers& buffers, Handler&& handler) {
    if (auto* tls = std::get_if<1>(&stream_)) return tls->async_write_some(buffers, std::forward<Handler>(handler));
    std::get<0>(stream_).async_write_some(buffers, std::forward<Handler>(handler));
  }

 private:
  std::variant<boost::beast::tcp_stream, boost::beast::ssl_stream<boost::beast::tcp_stream>> stream_;
};

}  // namespace zv::showserver
