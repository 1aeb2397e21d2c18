#pragma once
#include <curl/curl.h>

#include <map>
#include <string>
#include <vector>

namespace zv::showserver::testing {

struct HttpReply {
  bool transportError = false;
  long code = 0;
  std::string body;
  std::string contentType;
  long newConnections = 0;  // 0 when the request went over a kept-alive connection
  std::map<std::string, std::string> headers;  // names in lower case; the last of each
  std::string transportMessage;                // libcurl's reason, on a transport error
};

struct HttpRequest {
  std::vector<std::string> headers;  // "Name: value"
  bool head = false;
  std::string caFile;  // the authority an https URL's certificate must come from
  bool pathAsIs = false;  // send "..", "./" and the like as written
};

// A real HTTP client: one libcurl easy handle, which keeps its connection alive between requests.
class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  HttpReply get(const std::string& url);
  HttpReply get(const std::string& url, const HttpRequest& request);
  // headers: "Name: value" lines sent with this request only.
  HttpReply get(const std::string& url, const std::vector<std::string>& headers);

 private:
  CURL* curl_;
};

}  // namespace zv::showserver::testing
