/*
 * Runs HTTP GET requests on one libcurl multi handle without blocking the caller. start() launches
 * a request at once, or holds it while the reconnect pause lasts; pump() releases held requests,
 * moves the transfers along and delivers the finished ones. While libcurl works, its callbacks
 * fill the Transfer that belongs to each easy handle. A dropped connection is reported to pause_,
 * which decides how long new requests are held. Every way out, shutdown included, ends in
 * finish(), so that waiters get an answer.
 */
#include "platform/http/CurlTransport.h"

#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Log.h"

namespace zv {

// libcurl keeps raw pointers to this object, its error buffer and its header list, so it lives on
// the heap and must not move while the transfer runs.
struct CurlTransport::Transfer {
  std::shared_ptr<HttpRequest> request;
  CURL* easy = nullptr;
  HttpResponse response;
  curl_slist* headers = nullptr;  // the request's own, alive as long as the transfer
  std::size_t maxBodyBytes = 0;
  bool tooBig = false;
  char errorText[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    // The easy handle goes first because it still refers to the header list.
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }
};

namespace {

void initialiseCurlOnce() {
  static std::once_flag once;
  // If initialising throws, the flag stays unset and the next transport tries again.
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl could not be initialised");
  });
}

std::string_view trim(std::string_view text) {
  auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Checks the limit before appending, so the body never exceeds it. With a limit of 1000 and 900
// bytes stored, 100 more are accepted and 101 abort the transfer.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<CurlTransport::Transfer*>(user);
  std::size_t bytes = size * count;
  if (transfer.response.body.size() + bytes > transfer.maxBodyBytes) {
    transfer.tooBig = true;
    return 0;  // makes libcurl abort the transfer
  }
  transfer.response.body.append(data, bytes);
  return bytes;
}

// Called once per header line. Only the first colon splits, so "Date: 10:20" gives "Date" and
// "10:20"; the blank line ending the headers has no colon and is skipped.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<CurlTransport::Transfer*>(user);
  std::size_t bytes = size * count;
  std::string_view line(data, bytes);
  if (line.starts_with("HTTP/")) {
    // A new response begins (after an interim answer such as 100 Continue): only the last one counts.
    transfer.response.headers.clear();
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    transfer.response.headers.push_back(
        {std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1)))});
  }
  return bytes;
}

// The connection itself went (as opposed to a bad URL or an answer too big).
bool connectionDropped(CURLcode result) {
  return result == CURLE_COULDNT_CONNECT || result == CURLE_SEND_ERROR || result == CURLE_RECV_ERROR ||
         result == CURLE_GOT_NOTHING || result == CURLE_PARTIAL_FILE;
}

}  // namespace

CurlTransport::CurlTransport(Options options) : options_(options), pause_(std::random_device{}()) {
  initialiseCurlOnce();
  multi_ = curl_multi_init();
  if (!multi_) throw std::runtime_error("libcurl could not create a multi handle");
}

CurlTransport::~CurlTransport() {
  // Transfers must leave the multi handle and be freed before it is cleaned up.
  abandonAll();
  curl_multi_cleanup(multi_);
}

void CurlTransport::start(std::shared_ptr<HttpRequest> request) {
  if (pause_.holding(ReconnectPause::Clock::now())) {
    held_.push_back(std::move(request));
    return;
  }
  launch(std::move(request));
}

void CurlTransport::releaseHeld() {
  if (held_.empty() || pause_.holding(ReconnectPause::Clock::now())) return;
  // Emptied before launching, because a launch that fails finishes its request at once, and
  // whoever waited may call start() again.
  auto ready = std::move(held_);
  held_.clear();
  for (auto& request : ready) launch(std::move(request));
}

// Failures here are delivered immediately through finish(); after success the answer comes from
// pump(), even if the transfer completes in the perform() below.
void CurlTransport::launch(std::shared_ptr<HttpRequest> request) {
  auto transfer = std::make_unique<Transfer>();
  transfer->request = request;
  transfer->maxBodyBytes = options_.maxBodyBytes;
  transfer->easy = curl_easy_init();
  if (!transfer->easy) {
    finish(*request, HttpResponse::failure("libcurl could not create a transfer"));
    return;
  }
  CURL* easy = transfer->easy;
  curl_easy_setopt(easy, CURLOPT_URL, request->url().c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect is handed to the requester as an ordinary answer with its 3xx status.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  // Limits the whole transfer, connecting included.
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.requestLimit.count()));
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
  for (const auto& header : request->requestHeaders()) {
    // A line break in a value would start a header of its own: such a header is not sent.
    if ((header.name + header.value).find_first_of("\r\n") != std::string::npos) continue;
    transfer->headers = curl_slist_append(transfer->headers, (header.name + ": " + header.value).c_str());
  }
  if (transfer->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
  if (CURLMcode added = curl_multi_add_handle(multi_, easy); added != CURLM_OK) {
    finish(*request, HttpResponse::failure(std::string("libcurl refused the transfer: ") + curl_multi_strerror(added)));
    return;
  }
  // Moves only the owning pointer; the Transfer keeps the address given to the callbacks.
  transfers_.emplace(easy, std::move(transfer));
  perform();  // sends it now rather than at the next frame
}

void CurlTransport::perform() {
  int running = 0;
  if (CURLMcode code = curl_multi_perform(multi_, &running); code != CURLM_OK) {
    Log::error(std::string("HTTP client: ") + curl_multi_strerror(code));
  }
}

void CurlTransport::pump() {
  // Comes before the empty check, as held requests may be all there is.
  releaseHeld();
  if (transfers_.empty()) return;
  perform();
  // Collect first, deliver after: a completion may start new requests.
  std::vector<std::unique_ptr<Transfer>> finished;
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    auto it = transfers_.find(message->easy_handle);
    if (it == transfers_.end()) continue;
    // Read before the handle leaves the multi handle: the message does not outlive that.
    CURLcode result = message->data.result;
    auto transfer = std::move(it->second);
    transfers_.erase(it);
    curl_multi_remove_handle(multi_, transfer->easy);
    // Concerns the transfer, not the status: a 404 also arrives here and is delivered with its
    // code.
    if (result == CURLE_OK) {
      curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &transfer->response.statusCode);
    } else {
      // The size limit is named first, since libcurl itself would report only a write error; its
      // detailed text is preferred to the general one.
      std::string why = transfer->tooBig ? "answer larger than " + std::to_string(options_.maxBodyBytes) + " bytes"
                        : transfer->errorText[0] ? std::string(transfer->errorText)
                                                 : std::string(curl_easy_strerror(result));
      // Replaces any partial body and headers already received.
      transfer->response = HttpResponse::failure(std::move(why));
      if (connectionDropped(result)) pause_.dropped(ReconnectPause::Clock::now());
    }
    finished.push_back(std::move(transfer));
  }
  for (auto& transfer : finished) finish(*transfer->request, std::move(transfer->response));
}

void CurlTransport::abandonAll() {
  // Whoever still waits learns that nothing will come.
  auto transfers = std::move(transfers_);
  // Both containers are emptied before anyone is told, so a waiter that reacts cannot disturb the
  // loops below.
  transfers_.clear();
  auto held = std::move(held_);
  held_.clear();
  for (auto& request : held) finish(*request, HttpResponse::failure("HTTP client shut down"));
  // All handles are detached before the first waiter hears of it; the transfers are freed when
  // this function returns.
  for (auto& [easy, transfer] : transfers) curl_multi_remove_handle(multi_, easy);
  for (auto& [easy, transfer] : transfers) finish(*transfer->request, HttpResponse::failure("HTTP client shut down"));
}

}  // namespace zv
