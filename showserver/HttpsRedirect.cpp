/*
 * Answers a request by pointing the client to the same host and target on the HTTPS port. The host
 * comes from the client's own Host header, so hostOf checks it before it is copied into the
 * Location header and the body. Without a usable host or a target that starts with a slash, the
 * answer is a 400 instead.
 */
#include "showserver/HttpsRedirect.h"

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace zv::showserver {

namespace http = boost::beast::http;

namespace {

// The host of a Host header without its port: a name or IPv4 address, or an IPv6 one in
// brackets; nothing for anything else, so no odd byte reaches the Location header.
std::optional<std::string> hostOf(std::string_view header) {
  std::string_view host;
  if (header.starts_with('[')) {
    auto close = header.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // Keeps the brackets, which the new URL needs too: "[::1]:8080" gives "[::1]", and the loop
    // checks only "::1". Empty brackets have size 2 and are refused below.
    host = header.substr(0, close + 1);
    for (char c : host.substr(1, host.size() - 2)) {
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return std::nullopt;
    }
    return host.size() > 2 ? std::optional<std::string>(host) : std::nullopt;
  }
  // Without a colon, find gives npos and substr takes the whole header.
  host = header.substr(0, header.find(':'));
  if (host.empty() || host.size() > 253) return std::nullopt;
  for (char c : host) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return std::nullopt;
  }
  return std::string(host);
}

}  // namespace

FileAnswer httpsRedirect(const http::request<http::string_body>& request, std::uint16_t httpsPort) {
  bool head = request.method() == http::verb::head;
  auto header = request[http::field::host];
  auto host = hostOf(std::string_view(header.data(), header.size()));
  std::string_view target(request.target().data(), request.target().size());
  if (!host || !target.starts_with('/')) {
    return FileAnswer::plainText(http::status::bad_request, "this address serves the app over HTTPS only\n", head);
  }
  std::string location = "https://" + *host + (httpsPort == 443 ? "" : ":" + std::to_string(httpsPort)) +
                         std::string(target);
  auto answer = FileAnswer::plainText(http::status::temporary_redirect, "the app is at " + location + "\n", head);
  answer.response.set(http::field::location, location);
  return answer;
}

}  // namespace zv::showserver
