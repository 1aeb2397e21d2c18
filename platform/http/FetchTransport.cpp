#include "platform/http/FetchTransport.h"

#include <emscripten.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

namespace zv {
namespace {

// The page's transports by number, so that a fetch that ends after its transport is gone (the
// scene closed) finds nothing rather than a dangling pointer.
std::map<std::uint32_t, FetchTransport*>& transports() {
  static std::map<std::uint32_t, FetchTransport*> all;
  return all;
}
std::uint32_t nextTransport = 1;

// Starts a GET of url. Never follows a redirect (the answer would be the browser's opaque one, so
// it is a failure), reads the body as it streams in and gives up past maxBytes or timeoutMs. Ends
// in zv_fetch_ended(transport, request, status, body, bodyLength, headers, error), on a later turn
// of the browser's event loop; body, headers and error are malloc'ed and owned by the receiver.
EM_JS(void, zv_fetch_start, (std::uint32_t transport, std::uint32_t request, const char* urlText,
                             const char* headerText, double timeoutMs, double maxBytes), {
  const url = UTF8ToString(urlText);
  const headers = new Headers();
  for (const line of UTF8ToString(headerText).split("\n")) {
    const colon = line.indexOf(": ");
    if (colon > 0) headers.append(line.slice(0, colon), line.slice(colon + 2));
  }
  const copyText = (text) => {
    const length = lengthBytesUTF8(text) + 1;
    const out = _malloc(length);
    stringToUTF8(text, out, length);
    return out;
  };
  const fail = (why) => _zv_fetch_ended(transport, request, 0, 0, 0, 0, copyText(why));
  const controller = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => { timedOut = true; controller.abort(); }, timeoutMs);
  (async () => {
    try {
      const response = await fetch(url, {method: "GET", headers, redirect: "manual", cache: "no-store",
                                         credentials: "same-origin", signal: controller.signal});
      if (response.type === "opaqueredirect") throw new Error("the server answered with a redirect, not followed");
      const chunks = [];
      let size = 0;
      if (response.body) {
        const reader = response.body.getReader();
        for (;;) {
          const {done, value} = await reader.read();
          if (done) break;
          size += value.length;
          if (size > maxBytes) {
            controller.abort();
            throw new Error("answer larger than " + maxBytes + " bytes");
          }
          chunks.push(value);
        }
      }
      clearTimeout(timer);
      const body = _malloc(Math.max(size, 1));
      let at = body;
      for (const chunk of chunks) { HEAPU8.set(chunk, at); at += chunk.length; }
      let answerHeaders = "";
      response.headers.forEach((value, name) => { answerHeaders += name + ": " + value + "\n"; });
      _zv_fetch_ended(transport, request, response.status, body, size, copyText(answerHeaders), 0);
    } catch (e) {
      clearTimeout(timer);
      fail(timedOut ? "no complete answer within " + timeoutMs + " ms" : String(e && e.message ? e.message : e));
    }
  })();
});

std::string takeText(char* text) {
  if (!text) return {};
  std::string copy(text);
  std::free(text);
  return copy;
}

std::vector<HttpHeader> parseHeaders(const std::string& text) {
  std::vector<HttpHeader> headers;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    const auto colon = line.find(": ");
    if (colon != std::string::npos) headers.push_back({line.substr(0, colon), line.substr(colon + 2)});
  }
  return headers;
}

}  // namespace

FetchTransport::FetchTransport(Options options) : options_(options), id_(nextTransport++) { transports()[id_] = this; }

FetchTransport::~FetchTransport() {
  transports().erase(id_);
  auto abandoned = std::exchange(inFlight_, {});
  for (auto& [id, request] : abandoned) finish(*request, HttpResponse::failure("HTTP client shut down"));
}

void FetchTransport::start(std::shared_ptr<HttpRequest> request) {
  const std::uint32_t id = nextRequest_++;
  inFlight_[id] = request;
  std::string headers;
  for (const auto& header : request->requestHeaders()) {
    // A line break in a value would start a header of its own: such a header is not sent.
    if ((header.name + header.value).find_first_of("\r\n") != std::string::npos) continue;
    headers += header.name + ": " + header.value + "\n";
  }
  zv_fetch_start(id_, id, request->url().c_str(), headers.c_str(), static_cast<double>(options_.requestLimit.count()),
                 static_cast<double>(options_.maxBodyBytes));
}

void FetchTransport::onFetchEnded(std::uint32_t id, HttpResponse response) {
  if (inFlight_.count(id)) ended_.emplace_back(id, std::move(response));
}

void FetchTransport::pump() {
  // Completions queued while this pump runs (none, in one thread) wait for the next frame.
  auto ended = std::exchange(ended_, {});
  for (auto& [id, response] : ended) {
    auto it = inFlight_.find(id);
    if (it == inFlight_.end()) continue;
    auto request = std::move(it->second);
    inFlight_.erase(it);
    finish(*request, std::move(response));
  }
}

}  // namespace zv

extern "C" EMSCRIPTEN_KEEPALIVE void zv_fetch_ended(std::uint32_t transport, std::uint32_t request, int status,
                                                    char* body, int bodyLength, char* headers, char* error) {
  using namespace zv;
  std::string bodyText;
  if (body) bodyText.assign(body, static_cast<std::size_t>(bodyLength));
  std::free(body);
  std::string headerText = takeText(headers);
  std::string why = takeText(error);
  auto it = transports().find(transport);
  if (it == transports().end()) return;
  it->second->onFetchEnded(request, why.empty() || status != 0
                                        ? HttpResponse::answer(status, std::move(bodyText), parseHeaders(headerText))
                                        : HttpResponse::failure(std::move(why)));
}
