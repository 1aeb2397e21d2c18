#pragma once
#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <unordered_map>

#include "platform/http/HttpTransport.h"
#include "platform/http/ReconnectPause.h"

namespace zv {

// Real HTTP over libcurl's multi interface: any number of transfers, driven a step at a time by
// pump() and never waited for. Connections to the same server are kept alive and reused. After a
// dropped connection (refused, cut, answered with nothing) new requests are held for a random
// part of a second (ReconnectPause) and then go out together.
class CurlTransport : public HttpTransport {
 public:
  // A server that accepts the connection and never answers must not hold one more open request
  // every second for the whole show: past this limit a request is a transport failure.
  static constexpr std::chrono::milliseconds kRequestLimit{30'000};
  // Bigger answers are cut off as transport failures rather than filling the memory.
  static constexpr std::size_t kMaxBodyBytes = 64u << 20;

  // Redirects are never followed: the answer, whatever its code, is the body the server sent.
  struct Options {
    std::chrono::milliseconds requestLimit = kRequestLimit;
    std::size_t maxBodyBytes = kMaxBodyBytes;
    bool pauseAfterDrop = true;
  };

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
