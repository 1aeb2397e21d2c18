/*
 * Parses Redis URLs and wraps one blocking hiredis context. command() is append() followed by
 * reply(), and replies arrive in the order the commands were queued, so replies still owed to a
 * pipeline must be read before command() is used again. I/O failures go through fail(), which
 * marks the connection broken and throws.
 */
#include "showserver/RedisConnection.h"

#include <hiredis/hiredis.h>

#include <poll.h>

#include <stdexcept>

#include "showserver/HostPort.h"
#include "showserver/Store.h"
#include "showserver/WholeNumber.h"

namespace zv::showserver {
namespace {

int parseNumber(std::string_view text, int low, int high, std::string_view what) {
  auto value = wholeNumber<int>(text);
  if (!value || *value < low || *value > high) {
    throw std::invalid_argument("bad " + std::string(what) + " '" + std::string(text) + "' in Redis URL");
  }
  return *value;
}

}  // namespace

RedisAddress RedisAddress::parse(std::string_view url) {
  constexpr std::string_view kScheme = "redis://";
  if (!url.starts_with(kScheme)) throw std::invalid_argument("Redis URL must start with redis:// (got '" + std::string(url) + "')");
  url.remove_prefix(kScheme.size());
  RedisAddress address;
  if (auto slash = url.find('/'); slash != std::string_view::npos) {
    // A trailing slash with nothing after it keeps database 0. With "cache:6380/2" after the
    // scheme, 2 is taken here and "cache:6380" is left for the host and port.
    if (slash + 1 < url.size()) address.database = parseNumber(url.substr(slash + 1), 0, 1 << 20, "database");
    url = url.substr(0, slash);
  }
  if (url.find('@') != std::string_view::npos) {
    throw std::invalid_argument("passwords in the Redis URL are not supported; use a Redis reachable without one");
  }
  HostPort hostPort = HostPort::parse(url);
  if (!hostPort.host.empty()) address.host = hostPort.host;
  if (hostPort.port) address.port = *hostPort.port;
  return address;
}

std::string RedisAddress::url() const {
  return "redis://" + HostPort{host, {}}.urlHost() + ":" + std::to_string(port) + "/" + std::to_string(database);
}

void RedisConnection::ReplyDeleter::operator()(redisReply* reply) const { freeReplyObject(reply); }

void RedisConnection::ContextDeleter::operator()(redisContext* context) const { redisFree(context); }

RedisConnection::RedisConnection(const RedisAddress& address) {
  // A host that is gone (a failed-over primary's machine) must not hold the writer up for long:
  // on a local network a connection is made within milliseconds or not at all, and a reply comes
  // within milliseconds too; the slowest command, WAIT, gives up after RedisWriter::kReplicaWait
  // (1 s). Past these a host that vanished without a word holds no change any longer.
  timeval connectTimeout{1, 0};
  timeval timeout{2, 0};
  context_.reset(redisConnectWithTimeout(address.host.c_str(), address.port, connectTimeout));
  if (!context_) throw StoreError("Redis " + address.url() + ": out of memory");
  // hiredis returns a context even when connecting failed, with the reason inside it; null means
  // it could not allocate one.
  if (context_->err) fail("cannot connect to Redis " + address.url());
  redisSetTimeout(context_.get(), timeout);
  // A new connection starts in database 0, so SELECT is needed only for another one.
  if (address.database != 0) {
    std::string database = std::to_string(address.database);
    command({"SELECT", database});
  }
}

RedisConnection::Reply RedisConnection::command(const std::vector<std::string_view>& arguments) {
  append(arguments);
  Reply answer = reply();
  // Redis refused the command but the connection still works, so broken() stays false.
  if (answer->type == REDIS_REPLY_ERROR) throw StoreError("Redis: " + std::string(answer->str, answer->len));
  return answer;
}

void RedisConnection::append(const std::vector<std::string_view>& arguments) {
  std::vector<const char*> pointers;
  std::vector<size_t> lengths;
  for (auto argument : arguments) {
    pointers.push_back(argument.data());
    lengths.push_back(argument.size());
  }
  // This only adds to hiredis's output buffer, copying the arguments; reply() sends it. Explicit
  // lengths let arguments hold any bytes, zeros included.
  if (redisAppendCommandArgv(context_.get(), static_cast<int>(arguments.size()), pointers.data(), lengths.data()) != REDIS_OK) {
    fail("Redis");
  }
}

RedisConnection::Reply RedisConnection::reply() {
  void* raw = nullptr;
  if (redisGetReply(context_.get(), &raw) != REDIS_OK || !raw) fail("Redis");
  return Reply(static_cast<redisReply*>(raw));
}

RedisConnection::Reply RedisConnection::bufferedReply() {
  void* raw = nullptr;
  // Null without an error means no complete reply is buffered, so the result may be empty, unlike
  // that of reply().
  if (redisGetReplyFromReader(context_.get(), &raw) != REDIS_OK) fail("Redis");
  return Reply(static_cast<redisReply*>(raw));
}

bool RedisConnection::waitReadable(int milliseconds) {
  pollfd wanted{context_->fd, POLLIN, 0};
  // This looks at the socket only. Replies hiredis has already read do not show here, so drain
  // bufferedReply() before waiting. A closed connection also counts as readable, and the next read
  // reports it.
  return poll(&wanted, 1, milliseconds) > 0;
}

void RedisConnection::fail(const std::string& what) {
  broken_ = true;
  throw StoreError(what + ": " + (context_->errstr[0] ? context_->errstr : "connection lost"));
}

}  // namespace zv::showserver
