#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zv::fleet {

// A GET of the server script; with a phone id, carrying it as the app does.
std::string requestFor(std::string_view query, std::string_view phoneId = {});
// The id phone `index` of a fleet sends: 32 lowercase hexadecimal digits, different per phone and seed.
std::string fleetPhoneId(std::uint64_t seed, int index);

struct HttpAnswer {
  int code = 0;
  std::string body;
};

// Reads keep-alive answers with a Content-Length out of a byte stream, one after the other.
class AnswerReader {
 public:
  void append(const char* data, std::size_t size) { buffer.append(data, size); }
  // The next whole answer, removed from the buffer; nullopt while it is incomplete.
  // Throws std::runtime_error on an answer it cannot read.
  std::optional<HttpAnswer> next();

 private:
  std::string buffer;
};

inline bool answeredOk(const HttpAnswer& answer) {
  return answer.code == 200 && answer.body.find("\"STATUS\":\"OK\"") != std::string::npos;
}

}  // namespace zv::fleet

namespace zv::fleet {

// A keep-alive connection for the benchmark's own requests (the console, the final checks),
// blocking, reconnecting once when the server closed it.
class BlockingClient {
 public:
  BlockingClient(std::string serverHost, unsigned short serverPort) : host(std::move(serverHost)), port(serverPort) {}
  ~BlockingClient();
  BlockingClient(const BlockingClient&) = delete;
  BlockingClient& operator=(const BlockingClient&) = delete;
  // Throws std::runtime_error when no answer could be had.
  HttpAnswer get(std::string_view query);

 private:
  bool open();
  std::optional<HttpAnswer> exchange(const std::string& request);
  std::string host;
  unsigned short port;
  int fd = -1;
  AnswerReader reader;
};

}  // namespace zv::fleet
