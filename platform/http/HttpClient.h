#pragma once
#include <cstddef>
#include <memory>
#include <string>

#ifndef __EMSCRIPTEN__
#include "platform/http/CurlTransport.h"
#endif
#include "platform/http/HttpRequest.h"
#include "platform/http/HttpTransport.h"

namespace zv {

class World;

// The HTTP service of a world. Components find it with world.service<HttpClient>(), send GETs
// and co_await them:
//   auto request = client->get(url);
//   co_await request;
//   if (!request->transportError()) use(request->statusCode(), request->text());
// A scene installs it once, before its components run: HttpClient::installCurl(world) for real
// networking (installFetch in the browser), HttpClient::install(world, scripted) in tests. It is pumped at the start of every
// frame (the Network stage), so completions reach routines in that frame, in the order they
// completed.
class HttpClient {
 public:
  explicit HttpClient(std::shared_ptr<HttpTransport> transport);
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Creates and sends a GET of url, with these headers too.
  std::shared_ptr<HttpRequest> get(std::string url, std::vector<HttpHeader> headers = {});
  // Sends a request made earlier; a request goes out only once (std::logic_error otherwise).
  void send(const std::shared_ptr<HttpRequest>& request);

  void pump() { transport_->pump(); }
  std::size_t inFlight() const { return transport_->inFlight(); }
  HttpTransport& transport() const { return *transport_; }

  // Makes a client over this transport the world's HTTP service, replacing any earlier one.
  static HttpClient& install(World& world, std::shared_ptr<HttpTransport> transport);
#ifdef __EMSCRIPTEN__
  // The browser build's real networking: the page's fetch.
  static HttpClient& installFetch(World& world);
#else
  static HttpClient& installCurl(World& world, CurlTransport::Options options = {});
#endif

 private:
  std::shared_ptr<HttpTransport> transport_;
};

}  // namespace zv
