#pragma once
#include <curl/curl.h>

#include <string>
#include <vector>

namespace zv::showserver::testing {

struct HttpReply {
  bool transportError = false;
  long code = 0;
  std::string body;
  std::string contentType;
  long newConnections = 0;  // 0 when the request went over a kept-alive connection
};

// A real HTTP client: one libcurl easy handle, which keeps its connection alive between requests.
class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // headers: "Name: value" lines sent with this request only.
  HttpReply get(const std::string& url, const std::vector<std::string>& headers = {});

 private:
  CURL* curl_;
};

}  // namespace zv::showserver::testing
