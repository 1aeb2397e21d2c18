#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/PendingOperation.h"
#include "platform/http/HttpResponse.h"

namespace zv {

class HttpTransport;

// One HTTP GET. A routine co_awaits it (as a shared_ptr) after HttpClient::send; once done, the
// response is there to read.
class HttpRequest : public PendingOperation {
 public:
  explicit HttpRequest(std::string url, std::vector<HttpHeader> headers = {})
      : url_(std::move(url)), headers_(std::move(headers)) {}

  const std::string& url() const { return url_; }
  // Headers sent with the request, beside those the transport adds itself.
  const std::vector<HttpHeader>& requestHeaders() const { return headers_; }
  bool isSent() const { return sent_; }

  // Meaningful once isDone().
  const HttpResponse& response() const { return response_; }
  bool transportError() const { return response_.transportError; }
  const std::string& error() const { return response_.error; }
  long statusCode() const { return response_.statusCode; }
  const std::string& text() const { return response_.body; }
  std::span<const std::byte> bytes() const {
    return std::as_bytes(std::span<const char>(response_.body.data(), response_.body.size()));
  }
  // First header of that name, compared without regard to letter case.
  std::optional<std::string_view> header(std::string_view name) const;

 private:
  friend class HttpTransport;
  friend class HttpClient;

  std::string url_;
  std::vector<HttpHeader> headers_;
  bool sent_ = false;
  HttpResponse response_;
};

}  // namespace zv
