/*
 * Holds back the answers to writes until the local copy has caught up. whenReached answers at once
 * or parks the callback in two maps; reached and reloaded move the value and let releaseUpTo free
 * the waiters it covers, while expire frees the late ones. One mutex guards the value and both
 * maps, and callbacks run with it unlocked, so they may call back in here.
 */
#include "showserver/AppliedSequence.h"

#include <vector>

namespace zv::showserver {

std::uint64_t AppliedSequence::value() const {
  std::lock_guard lock(mutex_);
  return value_;
}

void AppliedSequence::reached(std::uint64_t sequence) {
  std::unique_lock lock(mutex_);
  if (sequence > value_) value_ = sequence;
  releaseUpTo(value_, lock);
}

void AppliedSequence::reloaded(std::uint64_t sequence) {
  std::unique_lock lock(mutex_);
  value_ = sequence;
  releaseUpTo(value_, lock);
}

void AppliedSequence::whenReached(std::uint64_t sequence, Store::Done done, Clock::time_point deadline) {
  {
    std::lock_guard lock(mutex_);
    if (sequence > value_) {
      auto id = nextId_++;
      waiters_.emplace(BySequence{sequence, id}, Waiter{std::move(done), deadline});
      deadlines_.emplace(ByDeadline{deadline, id}, sequence);
      return;
    }
  }
  done(ChangeResult::stored());
}

void AppliedSequence::expire(Clock::time_point now) {
  std::vector<Store::Done> late;
  {
    std::lock_guard lock(mutex_);
    auto it = deadlines_.begin();
    for (; it != deadlines_.end() && it->first.first <= now; ++it) {
      // Both maps are filled and emptied together under one lock, so each deadline entry has its
      // waiter and the find cannot miss.
      auto waiter = waiters_.find(BySequence{it->second, it->first.second});
      late.push_back(std::move(waiter->second.done));
      waiters_.erase(waiter);
    }
    deadlines_.erase(deadlines_.begin(), it);
  }
  for (auto& done : late) done(ChangeResult::stored());
}

bool AppliedSequence::idle() const {
  std::lock_guard lock(mutex_);
  return waiters_.empty();
}

void AppliedSequence::releaseUpTo(std::uint64_t sequence, std::unique_lock<std::mutex>& lock) {
  std::vector<Store::Done> ready;
  // Ids start at 0, so this is the lowest key past the sequence: for 7, {7, 3} is released and {8,
  // 0} stays.
  auto end = waiters_.lower_bound(BySequence{sequence + 1, 0});
  for (auto it = waiters_.begin(); it != end; it = waiters_.erase(it)) {
    deadlines_.erase(ByDeadline{it->second.deadline, it->first.second});
    ready.push_back(std::move(it->second.done));
  }
  lock.unlock();
  for (auto& done : ready) done(ChangeResult::stored());
}

}  // namespace zv::showserver
