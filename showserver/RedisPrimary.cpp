/*
 * Finds out where the primary is and opens a connection to it. An empty sentinels_ selects the
 * fixed address; otherwise askSentinels() supplies an address and connect() confirms it with ROLE
 * before handing the connection over. The address found is not kept, so each connect() asks again
 * and can land on a different server after a failover.
 */
#include "showserver/RedisPrimary.h"

#include <hiredis/hiredis.h>

#include <sstream>
#include <stdexcept>

#include "showserver/Store.h"

namespace zv::showserver {
namespace {

// Status replies count as text too; a null or any other type gives an empty string, which then
// fails the port parsing or the role check instead of being read as data.
std::string text(const redisReply* reply) {
  return reply && (reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS)
             ? std::string(reply->str, reply->len)
             : std::string();
}

RedisAddress sentinelAddress(const std::string& item) {
  HostPort hostPort = HostPort::parse(item);
  if (hostPort.host.empty() || !hostPort.port) throw std::invalid_argument("a Sentinel wants HOST:PORT, got '" + item + "'");
  return RedisAddress{hostPort.host, *hostPort.port, 0};
}

}  // namespace

RedisPrimary::RedisPrimary(RedisAddress address) : fixed_(std::move(address)) {}

RedisPrimary RedisPrimary::viaSentinels(const std::string& sentinels, std::string master) {
  RedisPrimary primary;
  std::stringstream list(sentinels);
  for (std::string item; std::getline(list, item, ',');) {
    // Empty items are skipped, so "a:1,,b:2" gives two Sentinels, while a list of nothing but
    // commas gives none and throws below.
    if (!item.empty()) primary.sentinels_.push_back(sentinelAddress(item));
  }
  if (primary.sentinels_.empty()) throw std::invalid_argument("no Sentinel given (HOST:PORT,...)");
  if (master.empty()) throw std::invalid_argument("no master name given for the Sentinels");
  primary.master_ = std::move(master);
  return primary;
}

RedisAddress RedisPrimary::askSentinels() const {
  std::string failures;
  for (const auto& sentinel : sentinels_) {
    try {
      RedisConnection connection(sentinel);
      auto reply = connection.command({"SENTINEL", "get-master-addr-by-name", master_});
      // A Sentinel that does not know the master answers nil, not a pair of host and port; that is
      // noted for the final error and the next one is asked.
      if (reply->type != REDIS_REPLY_ARRAY || reply->elements != 2) {
        failures += "; " + sentinel.url() + " knows no master '" + master_ + "'";
        continue;
      }
      // std::stoi throws invalid_argument or out_of_range for a port that is no number or too
      // large. Both are logic_errors, so the handler below moves on to the next Sentinel.
      auto port = std::stoi(text(reply->element[1]));
      return RedisAddress{text(reply->element[0]), port, 0};
    } catch (const StoreError& error) {
      failures += std::string("; ") + error.what();
    } catch (const std::logic_error&) {
      failures += "; " + sentinel.url() + " gave an unreadable address";
    }
  }
  throw StoreError("no Sentinel named a primary for '" + master_ + "'" + failures);
}

std::unique_ptr<RedisConnection> RedisPrimary::connect() const {
  if (sentinels_.empty()) return std::make_unique<RedisConnection>(fixed_);
  RedisAddress address = askSentinels();
  auto connection = std::make_unique<RedisConnection>(address);
  auto role = connection->command({"ROLE"});
  // The first element of a ROLE reply names the role. A mismatch throws without asking the other
  // Sentinels, so a later connect() has to try again.
  if (role->type != REDIS_REPLY_ARRAY || role->elements == 0 || text(role->element[0]) != "master") {
    throw StoreError("Redis " + address.url() + ", named primary of '" + master_ + "' by Sentinel, is not the primary (yet)");
  }
  return connection;
}

std::string RedisPrimary::describe() const {
  if (sentinels_.empty()) return "Redis " + fixed_.url();
  std::string list;
  for (const auto& sentinel : sentinels_) list += (list.empty() ? "" : ",") + HostPort{sentinel.host, {}}.urlHost() + ":" + std::to_string(sentinel.port);
  return "Redis primary of '" + master_ + "' through Sentinel " + list;
}

}  // namespace zv::showserver
