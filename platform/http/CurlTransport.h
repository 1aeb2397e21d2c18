#pragma once
#include <curl/curl.h>

#include <deque>
#include <memory>
#include <unordered_map>

#include "platform/http/HttpTransport.h"
#include "platform/http/ReconnectPause.h"
#include "platform/http/HttpTransportLimits.h"

namespace zv {

// Real HTTP over libcurl's multi interface: any number of transfers, driven a step at a time by
// pump() and never waited for. Connections to the same server are kept alive and reused. After a
// dropped connection (refused, cut, answered with nothing) new requests are held for a random
// part of a second (ReconnectPause) and then go out together.
class CurlTransport : public HttpTransport {
 public:
  // Redirects are never followed: the answer, whatever its code, is the body the server sent.
  using Options = HttpTransportLimits;

  CurlTransport() : CurlTransport(Options{}) {}
  explicit CurlTransport(Options options);
  ~CurlTransport() override;

  void start(std::shared_ptr<HttpRequest> request) override;
  void pump() override;
  std::size_t inFlight() const override { return transfers_.size() + held_.size(); }

  struct Transfer;  // one request as libcurl sees it

 private:
  void launch(std::shared_ptr<HttpRequest> request);
  void releaseHeld();
  void perform();
  void abandonAll();

  Options options_;
  ReconnectPause pause_;
  std::deque<std::shared_ptr<HttpRequest>> held_;  // waiting out the pause
  CURLM* multi_ = nullptr;
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace zv
