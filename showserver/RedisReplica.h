#pragma once
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "showserver/AppliedSequence.h"
#include "showserver/MemoryStore.h"
#include "showserver/RedisConnection.h"
#include "showserver/RedisPrimary.h"

namespace zv::showserver {

// Keeps a server's copy of the show current with Redis: it follows the change channel and applies
// each change in the order Redis made them, reloads the whole state when it (re)connects or
// misses a change, and checks the sequence once a second in case a message went astray. While
// Redis is away the copy stays as it was, so reads go on. After a failover it follows the new
// primary, reloading first as after any gap.
class RedisReplica {
 public:
  RedisReplica(RedisPrimary primary, MemoryStore& copy, AppliedSequence& applied);
  ~RedisReplica();
  RedisReplica(const RedisReplica&) = delete;
  RedisReplica& operator=(const RedisReplica&) = delete;

  // Loads the state once; throws StoreError when Redis cannot be reached (a wrong address fails
  // at start).
  void load();
  void start();

 private:
  void run();
  void follow();
  void reload(RedisConnection& query);
  void onMessage(const redisReply& reply, RedisConnection& query);
  void checkSequence(RedisConnection& query);
  // The last change number heard, applied to the copy or gathered for it.
  std::uint64_t heard() const;
  void applyGathered();

  RedisPrimary primary_;
  MemoryStore& copy_;
  AppliedSequence& applied_;
  std::atomic<bool> stopping_{false};
  std::uint64_t suspectedBehind_ = 0;
  std::uint64_t lastMessage_ = 0;  // the last change number heard on this subscription, 0 for none yet
  bool lost_ = false;
  // Changes heard in one read of the feed, applied together once it has no more.
  std::vector<Change> gathered_;
  std::uint64_t gatheredUpTo_ = 0;
  std::thread thread_;
};

}  // namespace zv::showserver
