/*
 * Guards one ShowState with a shared mutex: readers copy what they need under a shared lock and
 * writers change the state under an exclusive one, so a reader sees it before or after a whole
 * write, not midway.
 */
#include "showserver/MemoryStore.h"

#include <mutex>

namespace zv::showserver {

std::string MemoryStore::status() {
  std::shared_lock lock(mutex_);
  return state_.status();
}

ClueList MemoryStore::clues() {
  std::shared_lock lock(mutex_);
  return {state_.clues(), state_.wait()};
}

std::vector<std::int64_t> MemoryStore::counts(std::span<const std::string> keys) {
  std::vector<std::int64_t> result;
  result.reserve(keys.size());
  std::shared_lock lock(mutex_);
  for (const auto& key : keys) result.push_back(state_.count(key));
  return result;
}

void MemoryStore::apply(Change change, Done done) {
  // applyNow has released the lock by the time it returns, so done runs unlocked and may call back
  // into this store.
  done(applyNow(change) ? ChangeResult::stored() : ChangeResult::setFull());
}

bool MemoryStore::applyNow(const Change& change) {
  std::unique_lock lock(mutex_);
  return state_.apply(change);
}

void MemoryStore::applyAll(std::span<const Change> changes) {
  std::unique_lock lock(mutex_);
  for (const auto& change : changes) state_.apply(change);
}

ShowState MemoryStore::snapshot() const {
  std::shared_lock lock(mutex_);
  return state_;
}

void MemoryStore::replace(ShowState state) {
  std::unique_lock lock(mutex_);
  state_ = std::move(state);
}

}  // namespace zv::showserver
