#pragma once
#include "showserver/AppliedSequence.h"
#include "showserver/MemoryStore.h"
#include "showserver/RedisConnection.h"
#include "showserver/RedisPresence.h"
#include "showserver/RedisReplica.h"
#include "showserver/RedisWriter.h"
#include "showserver/Store.h"

namespace zv::showserver {

// The state in one Redis server, so that several server processes answer as one. Each server
// answers reads from its own copy, which follows Redis's change channel; changes go to Redis
// pipelined from a writer thread, each one atomic script, and "OK" means Redis has it (its own
// persistence settings decide how durable that is) and this server's copy shows it. If Redis goes
// away, reads go on from the copy, changes are refused, and both sides reconnect by themselves.
class RedisStore : public Store {
 public:
  // Loads once, so a wrong address fails at start. With `replicas` above 0 a change is "OK" only
  // once that many replicas acknowledged it too.
  explicit RedisStore(RedisPrimary primary, RedisWriter::Clock::duration writeSpacing = RedisWriter::kSpacing,
                      int replicas = 0);

  std::string describe() const override;
  std::string status() override { return copy_.status(); }
  ClueList clues() override { return copy_.clues(); }
  std::vector<std::int64_t> counts(std::span<const std::string> keys) override { return copy_.counts(keys); }
  std::vector<std::int64_t> voted(std::size_t groups) override { return copy_.voted(groups); }
  std::int64_t phonesOnline() override { return sharedPresence_.online(); }
  void apply(Change change, Done done) override { writer_.submit(std::move(change), std::move(done)); }
  void drain() override { writer_.drain(); }

 private:
  RedisPrimary primary_;
  int replicas_;
  MemoryStore copy_;
  AppliedSequence applied_;
  RedisReplica replica_;
  RedisWriter writer_;
  RedisPresence sharedPresence_;
};

}  // namespace zv::showserver
