/*
 * Runs blocking requests through a single libcurl handle and gathers each outcome in an HttpReply.
 * The short get overloads build an HttpRequest and pass it to the full one, which sets the
 * options, performs the transfer and reads the results. Options stay on the handle between calls,
 * so each one that varies is set again every time.
 */
#include "showserver/HttpClient.h"

#include <cctype>

namespace zv::showserver::testing {
namespace {

// libcurl takes any return value other than the number of bytes offered as an error and aborts the
// transfer.
size_t collect(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// Runs once per header line. "Content-Type: text/html" is stored as "content-type" with
// "text/html"; the status line "HTTP/1.1 200 OK" has no colon and is skipped.
size_t collectHeader(char* data, size_t size, size_t count, void* target) {
  std::string line(data, size * count);
  auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    value.erase(value.find_last_not_of(" \t\r\n") + 1);
    (*static_cast<std::map<std::string, std::string>*>(target))[name] = value;
  }
  return size * count;
}

}  // namespace

HttpClient::HttpClient() : curl_(curl_easy_init()) {}
HttpClient::~HttpClient() { curl_easy_cleanup(curl_); }

HttpReply HttpClient::get(const std::string& url) { return get(url, HttpRequest{}); }

HttpReply HttpClient::get(const std::string& url, const std::vector<std::string>& headers) {
  HttpRequest request;
  request.headers = headers;
  return get(url, request);
}

HttpReply HttpClient::get(const std::string& url, const HttpRequest& request) {
  HttpReply reply;
  curl_slist* headers = nullptr;
  for (const auto& header : request.headers) headers = curl_slist_append(headers, header.c_str());
  curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl_, CURLOPT_NOBODY, request.head ? 1L : 0L);
  // Puts the handle back to GET after an earlier HEAD request.
  if (!request.head) curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl_, CURLOPT_CAINFO, request.caFile.empty() ? nullptr : request.caFile.c_str());
  curl_easy_setopt(curl_, CURLOPT_PATH_AS_IS, request.pathAsIs ? 1L : 0L);
  curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, collectHeader);
  curl_easy_setopt(curl_, CURLOPT_HEADERDATA, &reply.headers);
  curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 20L);
  // Keeps libcurl from using signals for its time-outs, which matters when several threads each
  // run a client.
  curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
  auto result = curl_easy_perform(curl_);
  // The handle outlives this call, so it must drop its pointer to the list before the list is
  // freed.
  curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(headers);
  // On a transport error the code stays 0, while body and headers may hold whatever arrived before
  // it.
  if (result != CURLE_OK) {
    reply.transportError = true;
    reply.transportMessage = curl_easy_strerror(result);
    return reply;
  }
  curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &reply.code);
  curl_easy_getinfo(curl_, CURLINFO_NUM_CONNECTS, &reply.newConnections);
  // The string belongs to the handle, so it is copied; it stays null when the reply has no
  // Content-Type.
  char* type = nullptr;
  curl_easy_getinfo(curl_, CURLINFO_CONTENT_TYPE, &type);
  if (type) reply.contentType = type;
  return reply;
}

}  // namespace zv::showserver::testing
