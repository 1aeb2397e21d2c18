/*
 * Hands requests to the transport it was built with, which starts them and completes them when
 * pumped. The install functions build a client and register it with a world, so its pump runs in
 * the Network stage. The browser build can install the fetch transport, the other builds the
 * libcurl one.
 */
#include "platform/http/HttpClient.h"

#include <stdexcept>

#include "engine/World.h"
#ifdef __EMSCRIPTEN__
#include "platform/http/FetchTransport.h"
#endif

namespace zv {

HttpClient::HttpClient(std::shared_ptr<HttpTransport> transport) : transport_(std::move(transport)) {
  if (!transport_) throw std::invalid_argument("HttpClient needs a transport");
}

std::shared_ptr<HttpRequest> HttpClient::get(std::string url, std::vector<HttpHeader> headers) {
  auto request = std::make_shared<HttpRequest>(std::move(url), std::move(headers));
  send(request);
  return request;
}

void HttpClient::send(const std::shared_ptr<HttpRequest>& request) {
  if (!request) throw std::invalid_argument("HttpClient::send without a request");
  if (request->sent_) throw std::logic_error("request for " + request->url() + " was already sent");
  // Marked before start(), so a request whose start throws still counts as sent and can't be sent
  // again.
  request->sent_ = true;
  transport_->start(request);
}

HttpClient& HttpClient::install(World& world, std::shared_ptr<HttpTransport> transport) {
  return world.installService(std::make_shared<HttpClient>(std::move(transport)), FrameStage::Network, &HttpClient::pump);
}

#ifdef __EMSCRIPTEN__
HttpClient& HttpClient::installFetch(World& world) { return install(world, std::make_shared<FetchTransport>()); }
#else
HttpClient& HttpClient::installCurl(World& world, CurlTransport::Options options) {
  return install(world, std::make_shared<CurlTransport>(options));
}
#endif

}  // namespace zv
