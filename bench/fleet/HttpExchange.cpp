/*
 * Writes GET requests and cuts the answers out of a byte stream, and on top of both offers a
 * blocking client. BlockingClient::get builds the request and hands it to exchange, which connects
 * if needed, sends, and feeds received bytes to the AnswerReader until a whole answer is there.
 * The reader's buffer belongs to one connection, so open replaces it.
 */
#include "bench/fleet/HttpExchange.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace zv::fleet {

// The query goes in as it is, so the caller must have encoded it. An empty id leaves the header
// out.
std::string requestFor(std::string_view query, std::string_view phoneId) {
  std::string request = "GET /server/index.php?";
  request.append(query);
  request.append(" HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  if (!phoneId.empty()) request.append("X-Zevarinte-Phone: ").append(phoneId).append("\r\n");
  request.append("\r\n");
  return request;
}

std::string fleetPhoneId(std::uint64_t seed, int index) {
  // Two 16-digit halves and the closing zero: seed 1, index 10 ends in 1 and a, each padded with
  // zeros.
  char id[33];
  std::snprintf(id, sizeof id, "%016llx%016llx", static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(index));
  return id;
}

// Removes nothing until head and body are both complete; an incomplete answer is read again from
// its start on the next call.
std::optional<HttpAnswer> AnswerReader::next() {
  auto headEnd = buffer.find("\r\n\r\n");
  if (headEnd == std::string::npos) {
    if (buffer.size() > 64 * 1024) throw std::runtime_error("answer head too long");
    return std::nullopt;
  }
  std::string_view head(buffer.data(), headEnd);
  if (head.size() < 12 || !head.starts_with("HTTP/1.1 ")) throw std::runtime_error("not an HTTP/1.1 answer");
  HttpAnswer answer;
  std::from_chars(head.data() + 9, head.data() + 12, answer.code);
  std::size_t length = 0;
  bool haveLength = false;
  // at stands on the line break before each header, which skips the status line.
  for (std::size_t at = head.find("\r\n"); at != std::string_view::npos && at < head.size();) {
    std::size_t lineEnd = head.find("\r\n", at + 2);
    std::string_view line = head.substr(at + 2, (lineEnd == std::string_view::npos ? head.size() : lineEnd) - at - 2);
    constexpr std::string_view name = "content-length:";
    if (line.size() > name.size()) {
      bool match = true;
      for (std::size_t i = 0; i < name.size() && match; ++i) {
        // Header names ignore case; only the received side is lowered, so name must stay
        // lowercase.
        match = std::tolower(static_cast<unsigned char>(line[i])) == name[i];
      }
      if (match) {
        auto value = line.substr(name.size());
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        std::from_chars(value.data(), value.data() + value.size(), length);
        haveLength = true;
      }
    }
    at = lineEnd;
  }
  // On a connection that stays open, only the length tells where the body ends. The flag keeps a
  // stated length of 0 apart from none.
  if (!haveLength) throw std::runtime_error("answer without Content-Length");
  std::size_t total = headEnd + 4 + length;
  if (buffer.size() < total) return std::nullopt;
  answer.body = buffer.substr(headEnd + 4, length);
  // Bytes of a following answer stay for the next call. head points into this buffer and is
  // invalid from here on.
  buffer.erase(0, total);
  return answer;
}

}  // namespace zv::fleet

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zv::fleet {

BlockingClient::~BlockingClient() {
  if (fd >= 0) ::close(fd);
}

bool BlockingClient::open() {
  fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  // Takes a numeric IPv4 address; names aren't looked up.
  inet_pton(AF_INET, host.c_str(), &address.sin_addr);
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  timeval limit{10, 0};
  // After 10 s of silence recv fails, and exchange gives up instead of hanging.
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    fd = -1;
    return false;
  }
  reader = AnswerReader{};
  return true;
}

std::optional<HttpAnswer> BlockingClient::exchange(const std::string& request) {
  if (fd < 0 && !open()) return std::nullopt;
  // MSG_NOSIGNAL turns a closed connection into an error return, where SIGPIPE would by default
  // end the process.
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return std::nullopt;
  char buffer[8192];
  while (true) {
    if (auto answer = reader.next()) return answer;
    ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return std::nullopt;
    reader.append(buffer, static_cast<std::size_t>(got));
  }
}

// The second attempt uses a new connection, so a request can reach the server twice. An unreadable
// answer throws at once, without another try.
HttpAnswer BlockingClient::get(std::string_view query) {
  auto request = requestFor(query);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (auto answer = exchange(request)) return *answer;
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  throw std::runtime_error("no answer to " + std::string(query) + " from " + host + ":" + std::to_string(port));
}

}  // namespace zv::fleet
