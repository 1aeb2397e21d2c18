#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv {

struct HttpHeader {
  std::string name;
  std::string value;
};

// What came back for one request. A transport failure (no connection, broken off, over the time
// limit) has no status code; any HTTP status with a body is an answer.
struct HttpResponse {
  bool transportError = false;
  std::string error;  // why the transport failed
  long statusCode = 0;
  std::vector<HttpHeader> headers;  // in the order received
  std::string body;                 // the bytes as they came

  static HttpResponse answer(long statusCode, std::string body, std::vector<HttpHeader> headers = {}) {
    HttpResponse response;
    response.statusCode = statusCode;
    response.body = std::move(body);
    response.headers = std::move(headers);
    return response;
  }
  static HttpResponse failure(std::string error) {
    HttpResponse response;
    response.transportError = true;
    response.error = std::move(error);
    return response;
  }
};

}  // namespace zv
