/*
 * Brings the copy, the change feed, the writer and the presence count together as one store.
 */
#include "showserver/RedisStore.h"

namespace zv::showserver {

RedisStore::RedisStore(RedisPrimary primary, RedisWriter::Clock::duration writeSpacing, int replicas)
    : primary_(std::move(primary)),
      replicas_(replicas),
      replica_(primary_, copy_, applied_),
      writer_(primary_, applied_, writeSpacing, replicas),
      sharedPresence_(primary_, presence()) {
  // Loading on the constructing thread lets a StoreError leave the constructor. It must finish
  // before start(), because the feed thread reloads the same copy through the same members.
  replica_.load();
  replica_.start();
  sharedPresence_.start();
}

std::string RedisStore::describe() const {
  std::string acknowledged = replicas_ > 0 ? ", changes acknowledged by " + std::to_string(replicas_) + " replica" +
                                                 (replicas_ > 1 ? "s" : "")
                                           : "";
  return primary_.describe() + " (local copy, pipelined writes" + acknowledged + ")";
}

}  // namespace zv::showserver
