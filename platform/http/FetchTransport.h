#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>

#include "platform/http/HttpTransport.h"
#include "platform/http/HttpTransportLimits.h"

namespace zv {

// HTTP in the browser: each request is a fetch() of the page, which the browser runs on its own.
// A completed answer is read whole by the page and queued; pump() completes the queued requests on
// the frame loop, in the order they completed, as CurlTransport does.
class FetchTransport : public HttpTransport {
 public:
  // The same two safeguards as the desktop client.
  using Options = HttpTransportLimits;

  FetchTransport() : FetchTransport(Options{}) {}
  explicit FetchTransport(Options options);
  ~FetchTransport() override;  // abandons what is in flight

  void start(std::shared_ptr<HttpRequest> request) override;
  void pump() override;
  std::size_t inFlight() const override { return inFlight_.size(); }

  // Called by the page when a fetch has ended: queues its answer (or failure) for pump().
  void onFetchEnded(std::uint32_t id, HttpResponse response);

 private:
  Options options_;
  std::uint32_t id_;  // this transport's own number among the page's transports
  std::uint32_t nextRequest_ = 1;
  std::unordered_map<std::uint32_t, std::shared_ptr<HttpRequest>> inFlight_;
  std::deque<std::pair<std::uint32_t, HttpResponse>> ended_;
};

}  // namespace zv
