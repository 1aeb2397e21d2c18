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
  release(waiters_.upper_bound(value_), lock);
}

void AppliedSequence::reloaded(std::uint64_t sequence) {
  std::unique_lock lock(mutex_);
  value_ = sequence;
  release(waiters_.upper_bound(value_), lock);
}

void AppliedSequence::whenReached(std::uint64_t sequence, Store::Done done, Clock::time_point deadline) {
  {
    std::lock_guard lock(mutex_);
    if (sequence > value_) {
      waiters_.emplace(sequence, Waiter{std::move(done), deadline});
      return;
    }
  }
  done(ChangeResult::stored());
}

void AppliedSequence::expire(Clock::time_point now) {
  std::vector<Store::Done> late;
  {
    std::lock_guard lock(mutex_);
    for (auto it = waiters_.begin(); it != waiters_.end();) {
      if (it->second.deadline <= now) {
        late.push_back(std::move(it->second.done));
        it = waiters_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& done : late) done(ChangeResult::stored());
}

bool AppliedSequence::idle() const {
  std::lock_guard lock(mutex_);
  return waiters_.empty();
}

void AppliedSequence::release(std::multimap<std::uint64_t, Waiter>::iterator end, std::unique_lock<std::mutex>& lock) {
  std::vector<Store::Done> ready;
  for (auto it = waiters_.begin(); it != end; it = waiters_.erase(it)) ready.push_back(std::move(it->second.done));
  lock.unlock();
  for (auto& done : ready) done(ChangeResult::stored());
}

}  // namespace zv::showserver
