#pragma once
#include <memory>
#include <string>
#include <vector>

#include "showserver/HostPort.h"
#include "showserver/RedisConnection.h"

namespace zv::showserver {

// Where the Redis that takes the show's changes is: one fixed address, or whichever server the
// Sentinels name as primary of a master group, so that after a failover the next connection goes
// to the promoted replica.
class RedisPrimary {
 public:
  // A fixed address.
  RedisPrimary(RedisAddress address);  // NOLINT: a plain address is the common case
  // The primary that the Sentinels at "HOST:PORT,..." name for `master`; throws
  // std::invalid_argument for a list without a usable HOST:PORT.
  static RedisPrimary viaSentinels(const std::string& sentinels, std::string master);

  // Opens a connection to the primary as it is now; throws StoreError. Through Sentinel it asks
  // each Sentinel in turn, and checks that the server named calls itself the primary: right
  // after a failover a Sentinel may still name the old one, which takes no writes.
  std::unique_ptr<RedisConnection> connect() const;
  std::string describe() const;

 private:
  RedisPrimary() = default;
  RedisAddress askSentinels() const;

  RedisAddress fixed_;
  std::vector<RedisAddress> sentinels_;  // empty: the fixed address
  std::string master_;
};

}  // namespace zv::showserver
