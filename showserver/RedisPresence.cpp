#include "showserver/RedisPresence.h"

#include <hiredis/hiredis.h>

#include <algorithm>

#include "showserver/RedisScripts.h"
#include "showserver/ServerLog.h"
#include "showserver/Store.h"

namespace zv::showserver {

RedisPresence::RedisPresence(RedisPrimary primary, PhonePresence& local) : primary_(std::move(primary)), local_(local) {}

RedisPresence::~RedisPresence() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void RedisPresence::start() { thread_ = std::thread([this] { run(); }); }

std::int64_t RedisPresence::online() const {
  const auto now = Clock::now();
  const std::int64_t local = local_.online(now);
  // A shared count more than a few rounds old is Redis gone: this server's own is all there is.
  const auto learnt = Clock::time_point(Clock::duration(sharedAt_.load()));
  if (sharedAt_.load() == 0 || now - learnt > 3 * kRound) return local;
  // Phones that came since the last round are this server's news: never count fewer than those.
  return std::max(shared_.load(), local);
}

void RedisPresence::run() {
  auto since = Clock::now();
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, kRound, [&] { return stopping_; })) {
    lock.unlock();
    auto next = Clock::now();
    round(since);
    since = next;
    lock.lock();
  }
}

void RedisPresence::round(Clock::time_point since) {
  try {
    if (!connection_ || connection_->broken()) connection_ = primary_.connect();
    auto command = redisPresenceCommand(std::chrono::duration_cast<std::chrono::milliseconds>(PhonePresence::kWindow),
                                        local_.seenSince(since));
    auto reply = connection_->command({command.begin(), command.end()});
    if (reply->type != REDIS_REPLY_INTEGER) throw StoreError("Redis: unexpected reply to the presence round");
    shared_ = reply->integer;
    sharedAt_ = Clock::now().time_since_epoch().count();
  } catch (const StoreError& error) {
    // The writer already says when Redis goes and comes back; this is one more voice of it.
    if (connection_) ServerLog::warning(std::string("Redis presence round failed: ") + error.what());
    connection_.reset();
  }
}

}  // namespace zv::showserver
