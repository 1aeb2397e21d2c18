#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct redisContext;
struct redisReply;

namespace zv::showserver {

// Where a Redis server is: redis://HOST[:PORT][/DB].
struct RedisAddress {
  std::string host = "127.0.0.1";
  int port = 6379;
  int database = 0;

  static RedisAddress parse(std::string_view url);  // throws std::invalid_argument
  std::string url() const;
};

// One blocking hiredis connection. Any I/O failure throws StoreError and leaves the connection
// broken; the owner drops it and opens a new one next time.
class RedisConnection {
 public:
  struct ReplyDeleter {
    void operator()(redisReply* reply) const;
  };
  using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

  explicit RedisConnection(const RedisAddress& address);
  RedisConnection(const RedisConnection&) = delete;
  RedisConnection& operator=(const RedisConnection&) = delete;

  // Sends one command; a Redis error reply throws StoreError too.
  Reply command(const std::vector<std::string_view>& arguments);
  bool broken() const { return broken_; }

  // Pipelining: queue commands, then read their replies in order. A Redis error reply comes back
  // as a reply of type error; only a lost connection throws.
  void append(const std::vector<std::string_view>& arguments);
  Reply reply();
  // A reply already read off the socket, if any; never blocks.
  Reply bufferedReply();
  // Whether the socket has data within the time (for a subscriber that must also do other work).
  bool waitReadable(int milliseconds);

 private:
  [[noreturn]] void fail(const std::string& what);

  struct ContextDeleter {
    void operator()(redisContext* context) const;
  };
  std::unique_ptr<redisContext, ContextDeleter> context_;
  bool broken_ = false;
};

}  // namespace zv::showserver
