#include "showserver/HttpClient.h"

namespace zv::showserver::testing {
namespace {

size_t collect(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

}  // namespace

HttpClient::HttpClient() : curl_(curl_easy_init()) {}
HttpClient::~HttpClient() { curl_easy_cleanup(curl_); }

HttpReply HttpClient::get(const std::string& url, const std::vector<std::string>& headers) {
  HttpReply reply;
  curl_slist* lines = nullptr;
  for (const auto& header : headers) lines = curl_slist_append(lines, header.c_str());
  curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, lines);
  curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 20L);
  curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
  const CURLcode result = curl_easy_perform(curl_);
  curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(lines);
  if (result != CURLE_OK) {
    reply.transportError = true;
    return reply;
  }
  curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &reply.code);
  curl_easy_getinfo(curl_, CURLINFO_NUM_CONNECTS, &reply.newConnections);
  char* type = nullptr;
  curl_easy_getinfo(curl_, CURLINFO_CONTENT_TYPE, &type);
  if (type) reply.contentType = type;
  return reply;
}

}  // namespace zv::showserver::testing
