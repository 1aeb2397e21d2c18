/*
 * Fetches one URL at a time through a single libcurl easy handle that lives as long as the object.
 * get() gathers the reply through append() and returns it only when it parses as a JSON object;
 * each failure leaves its reason in why_.
 */
#include "ServerQuery.h"

#include <curl/curl.h>

namespace zv::rehearse {
namespace {

// libcurl may call this several times for one reply, and takes a returned count other than the
// bytes it passed as a write error.
std::size_t append(char* data, std::size_t size, std::size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

}  // namespace

ServerQuery::ServerQuery(std::string url) : url_(std::move(url)), curl_(curl_easy_init()) {}

ServerQuery::~ServerQuery() {
  if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

std::optional<nlohmann::json> ServerQuery::get(const std::string& query) {
  auto* curl = static_cast<CURL*>(curl_);
  if (!curl) {
    why_ = "no HTTP client";
    return std::nullopt;
  }
  std::string body;
  const std::string url = url_ + "?" + query;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 2000L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  const CURLcode result = curl_easy_perform(curl);
  if (result != CURLE_OK) {
    why_ = std::string(query) + ": " + curl_easy_strerror(result);
    return std::nullopt;
  }
  // With exceptions off, malformed text gives a discarded value, which is_object() turns down like
  // an array or a number.
  auto answer = nlohmann::json::parse(body, nullptr, false);
  if (!answer.is_object()) {
    why_ = query + ": the answer is no JSON object";
    return std::nullopt;
  }
  return answer;
}

}  // namespace zv::rehearse
