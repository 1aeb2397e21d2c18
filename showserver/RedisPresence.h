#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "showserver/PhonePresence.h"
#include "showserver/RedisConnection.h"
#include "showserver/RedisPrimary.h"

namespace zv::showserver {

// Shares the phones this server sees with every server on the same Redis, so that each counts
// the whole audience: once a round it reports the phones it saw since the last one, stamped with
// Redis's clock, and learns how many phones all servers saw within the window. A round costs one
// script call a second per server, whatever the audience; no request waits for it. While Redis
// is away the count is this server's own.
class RedisPresence {
 public:
  static constexpr std::chrono::milliseconds kRound{1000};

  RedisPresence(RedisPrimary primary, PhonePresence& local);
  ~RedisPresence();
  RedisPresence(const RedisPresence&) = delete;
  RedisPresence& operator=(const RedisPresence&) = delete;

  void start();
  std::int64_t online() const;

 private:
  using Clock = PhonePresence::Clock;
  void run();
  void round(Clock::time_point since);

  RedisPrimary primary_;
  PhonePresence& local_;
  std::unique_ptr<RedisConnection> connection_;
  std::atomic<std::int64_t> shared_{0};
  std::atomic<Clock::rep> sharedAt_{0};  // when shared_ was learnt; 0 for never
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace zv::showserver
