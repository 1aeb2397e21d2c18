/*
 * Answers GET and HEAD requests with files from a cache over one folder. answer() checks the
 * method and path, looks up the plain file, prefers its ".gz" neighbour when the client accepts
 * gzip, then sets the caching headers and settles between 304 and 200. The helpers above it read
 * header lists and build the date and tag. Errors and files alike pass through isolate(), so they
 * carry the same isolation headers.
 */
#include "showserver/StaticFiles.h"

#include <cctype>
#include <ctime>
#include <string_view>

#include "showserver/ContentType.h"
#include "showserver/WebPath.h"

namespace zv::showserver {

namespace http = boost::beast::http;

namespace {

std::string_view view(boost::beast::string_view text) { return {text.data(), text.size()}; }

std::string_view trim(std::string_view text) {
  auto first = text.find_first_not_of(" \t");
  // Without this, text made only of blanks would run into npos arithmetic below.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// `lower` must already be lowercase, as only `text` is folded.
bool equalsLower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
  }
  return true;
}

// Calls each(item) for the comma-separated items of a header list, trimmed, empty ones skipped.
template <class Each>
void forEachItem(std::string_view list, Each each) {
  // "gzip, ,br" gives "gzip" and "br". The last item ends at list.size(), which puts `start` one
  // past it and stops the loop.
  for (std::size_t start = 0; start <= list.size();) {
    auto comma = std::min(list.find(',', start), list.size());
    auto item = trim(list.substr(start, comma - start));
    start = comma + 1;
    if (!item.empty()) each(item);
  }
}

// Accept-Encoding allows gzip: listed (or "*") with a weight above zero, and not refused by name.
bool acceptsGzip(std::string_view header) {
  // A coding listed by name outweighs "*": "gzip;q=0, *" is refused, while "*;q=0.5" alone is
  // accepted.
  bool named = false, namedOk = false, anyOk = false;
  forEachItem(header, [&](std::string_view item) {
    auto semicolon = item.find(';');
    auto coding = trim(item.substr(0, semicolon));
    bool weighted = true;
    if (semicolon != std::string_view::npos) {
      auto parameter = trim(item.substr(semicolon + 1));
      if (parameter.size() >= 2 && (parameter[0] == 'q' || parameter[0] == 'Q') && parameter[1] == '=') {
        auto weight = trim(parameter.substr(2));
        weighted = weight.find_first_not_of("0.") != std::string_view::npos;  // "0", "0.0", "0.000" refuse
      }
    }
    if (equalsLower(coding, "gzip") || equalsLower(coding, "x-gzip")) {
      named = true;
      namedOk = namedOk || weighted;
    } else if (coding == "*") {
      anyOk = weighted;
    }
  });
  return named ? namedOk : anyOk;
}

// "name.0123abcd.js" or "name-0123abcd.wasm": eight or more hex digits between separators.
bool carriesContentHash(std::string_view name) {
  auto slash = name.rfind('/');
  if (slash != std::string_view::npos) name = name.substr(slash + 1);
  std::size_t run = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (std::isxdigit(static_cast<unsigned char>(name[i]))) {
      ++run;
      continue;
    }
    // In "name.0123abcd.js" the second dot is at 13 with a run of 8, so the character before the
    // run is at 13 - 8 - 1 = 4, the first dot: a hash. In "deadbeef.js" the run starts the name,
    // and the first test keeps the index from going below zero.
    bool separated = i >= run + 1 && (name[i - run - 1] == '.' || name[i - run - 1] == '-');
    if (run >= 8 && separated && name[i] == '.') return true;
    run = 0;
  }
  return false;
}

std::string httpDate(std::int64_t nanoseconds) {
  // HTTP dates have whole seconds, so the fraction is dropped. The day and month names come from
  // the C locale and must be English.
  std::time_t seconds = static_cast<std::time_t>(nanoseconds / 1'000'000'000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return text;
}

// Size and modification time in hexadecimal: 255 bytes changed at 16 ns gives "ff-10". The suffix
// separates the gzip form, whose bytes differ, from the plain one.
std::string entityTag(const FileCache::File& file, bool gzipped) {
  char text[64];
  std::snprintf(text, sizeof text, "\"%zx-%llx%s\"", file.content->size(),
                static_cast<unsigned long long>(file.modifiedNs), gzipped ? "-gz" : "");
  return text;
}

bool matchesAnyTag(std::string_view header, const std::string& tag) {
  bool match = false;
  forEachItem(header, [&](std::string_view item) {
    // If-None-Match compares weakly, so a tag that a proxy has marked with W/ still matches.
    if (item.starts_with("W/")) item.remove_prefix(2);
    if (item == "*" || item == tag) match = true;
  });
  return match;
}

void isolate(FileAnswer& answer) {
  // A page that runs threads (SharedArrayBuffer) must be cross-origin isolated.
  answer.response.set("Cross-Origin-Opener-Policy", "same-origin");
  answer.response.set("Cross-Origin-Embedder-Policy", "require-corp");
  answer.response.set("Cross-Origin-Resource-Policy", "same-origin");
  answer.response.set("X-Content-Type-Options", "nosniff");
}

FileAnswer plainAnswer(http::status status, std::string_view text, bool head) {
  auto answer = FileAnswer::plainText(status, text, head);
  // HTTP requires a 405 answer to list the allowed methods.
  if (status == http::status::method_not_allowed) answer.response.set(http::field::allow, "GET, HEAD");
  isolate(answer);
  return answer;
}

}  // namespace

StaticFiles::StaticFiles(const std::filesystem::path& root, std::size_t cacheBytes) : files_(root, cacheBytes) {}

FileAnswer StaticFiles::answer(const http::request<http::string_body>& request) {
  bool head = request.method() == http::verb::head;
  if (!head && request.method() != http::verb::get) {
    return plainAnswer(http::status::method_not_allowed, "only GET and HEAD are served\n", false);
  }
  auto path = WebPath::parse(view(request.target()));
  if (path.verdict == WebPath::Verdict::Malformed) return plainAnswer(http::status::bad_request, "bad path\n", head);
  // Worded like the answer for a missing file, so the client cannot tell the two apart.
  if (path.verdict == WebPath::Verdict::Hidden) return plainAnswer(http::status::not_found, "not found\n", head);

  // The plain file must exist even when the gzip form is sent; a ".gz" without it is not found
  // under the plain name.
  auto plain = files_.get(path.relative);
  if (plain.outcome == FileCache::Outcome::Unreadable) return plainAnswer(http::status::forbidden, "not readable\n", head);
  if (plain.outcome != FileCache::Outcome::Found) return plainAnswer(http::status::not_found, "not found\n", head);
  FileCache::Lookup gzipped;
  if (acceptsGzip(view(request[http::field::accept_encoding]))) gzipped = files_.get(path.relative + ".gz");
  bool useGzip = gzipped.outcome == FileCache::Outcome::Found;
  const auto& file = useGzip ? gzipped.file : plain.file;

  FileAnswer answer;
  auto& response = answer.response;
  response.version(11);
  // The type follows the plain name: "app.js.gz" goes out as the type of "app.js", with the
  // compression named in Content-Encoding.
  response.set(http::field::content_type, std::string(contentTypeFor(path.relative)));
  if (useGzip) response.set(http::field::content_encoding, "gzip");
  // Caches must keep the two forms apart, whether or not this one is the compressed one, and
  // whether or not a compressed one exists yet.
  response.set(http::field::vary, "Accept-Encoding");
  // A name with a content hash changes with its content, so it may be cached for a year; other
  // files are kept but checked by tag before each use.
  response.set(http::field::cache_control,
               carriesContentHash(path.relative) ? "public, max-age=31536000, immutable" : "no-cache");
  auto tag = entityTag(file, useGzip);
  response.set(http::field::etag, tag);
  response.set(http::field::last_modified, httpDate(file.modifiedNs));
  isolate(answer);
  // Comes after the headers, so a 304 carries the same tag, Vary and caching rules as the full
  // answer.
  if (matchesAnyTag(view(request[http::field::if_none_match]), tag)) {
    response.result(http::status::not_modified);
    return answer;
  }
  response.result(http::status::ok);
  // Set for HEAD as well, which reports the length a GET would have while its body stays empty.
  response.content_length(file.content->size());
  answer.content = file.content;
  if (!head) response.body() = {file.content->data(), file.content->size()};
  return answer;
}

}  // namespace zv::showserver
