#pragma once
#include <cstddef>
#include <memory>

#include "platform/http/HttpRequest.h"

namespace zv {

// Carries requests to a server and back: libcurl for real, a script in tests. Never blocks.
class HttpTransport {
 public:
  HttpTransport() = default;
  HttpTransport(const HttpTransport&) = delete;
  HttpTransport& operator=(const HttpTransport&) = delete;
  virtual ~HttpTransport() = default;

  // Takes the request on; it completes in some later pump().
  virtual void start(std::shared_ptr<HttpRequest> request) = 0;
  // Moves transfers on without waiting and completes the finished ones, in the order they finished.
  virtual void pump() = 0;
  virtual std::size_t inFlight() const = 0;

 protected:
  static void finish(HttpRequest& request, HttpResponse response) {
    request.response_ = std::move(response);
    request.complete();
  }
};

}  // namespace zv
