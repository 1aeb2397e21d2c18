#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>

#include "showserver/Store.h"

namespace zv::showserver {

// How far a server's copy of the Redis state has come, as the sequence number of the last change
// it holds. A write is answered once the copy holds it, so a client that reads right after its
// "OK" sees its own change; if the copy falls behind, the answer goes at the deadline anyway,
// since Redis has the change.
class AppliedSequence {
 public:
  using Clock = std::chrono::steady_clock;

  std::uint64_t value() const;
  // The copy now holds every change up to `sequence`.
  void reached(std::uint64_t sequence);
  // The copy was reloaded whole at `sequence`, which may be lower (Redis restarted empty).
  void reloaded(std::uint64_t sequence);
  void whenReached(std::uint64_t sequence, Store::Done done, Clock::time_point deadline);
  // Answers the waiters whose deadline has passed.
  void expire(Clock::time_point now);
  bool idle() const;

 private:
  // Both orders hold every waiter: by sequence to release them as the copy moves, by deadline so
  // expiring looks only at the late ones. The id keeps equal keys apart.
  using BySequence = std::pair<std::uint64_t, std::uint64_t>;
  using ByDeadline = std::pair<Clock::time_point, std::uint64_t>;
  struct Waiter {
    Store::Done done;
    Clock::time_point deadline;
  };
  void releaseUpTo(std::uint64_t sequence, std::unique_lock<std::mutex>& lock);

  mutable std::mutex mutex_;
  std::uint64_t value_ = 0;
  std::uint64_t nextId_ = 0;
  std::map<BySequence, Waiter> waiters_;
  std::map<ByDeadline, std::uint64_t> deadlines_;  // -> sequence
};

}  // namespace zv::showserver
