/*
 * Holds the show state and the ballots in memory under one reader-writer lock: reads share it,
 * changes take it alone. A single change is decided and answered on the calling thread by apply.
 * JournalStore instead takes a snapshot, decides a whole batch against that draft with hasBallot,
 * and puts the outcome in place through commit.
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
  // Held across the loop, so that all counts come from the same state, with no change between two
  // keys.
  std::shared_lock lock(mutex_);
  for (const auto& key : keys) result.push_back(state_.count(key));
  return result;
}

std::vector<std::int64_t> MemoryStore::voted(std::size_t groups) {
  std::vector<std::int64_t> result;
  result.reserve(groups);
  std::shared_lock lock(mutex_);
  for (std::size_t group = 0; group < groups; ++group) result.push_back(state_.voted(static_cast<std::int32_t>(group)));
  return result;
}

// The lock is released when applyNow returns, so done runs without it and may call the store
// again.
void MemoryStore::apply(Change change, Done done) { done(applyNow(change)); }

ChangeResult MemoryStore::applyNow(const Change& change) {
  std::unique_lock lock(mutex_);
  // Checking and recording the ballot is one step under the exclusive lock: of two concurrent
  // votes by one voter, the second gets alreadyCounted.
  if (change.countsOncePerVoter() && !ballots_.add(change.number, change.voter)) return ChangeResult::alreadyCounted();
  if (change.kind == Change::Kind::Reset) ballots_.clear();
  return state_.apply(change) ? ChangeResult::stored() : ChangeResult::setFull();
}

void MemoryStore::applyAll(std::span<const Change> changes) {
  std::unique_lock lock(mutex_);
  for (const auto& change : changes) state_.apply(change);
}

// Returns a copy, which the caller can change without the lock.
ShowState MemoryStore::snapshot() const {
  std::shared_lock lock(mutex_);
  return state_;
}

void MemoryStore::replace(ShowState state) {
  std::unique_lock lock(mutex_);
  state_ = std::move(state);
}

bool MemoryStore::hasBallot(std::int32_t group, std::string_view voter) const {
  std::shared_lock lock(mutex_);
  return ballots_.has(group, voter);
}

void MemoryStore::commit(ShowState state, const Ballots& added, bool cleared) {
  std::unique_lock lock(mutex_);
  state_ = std::move(state);
  // Clearing must come before adding: after a reset in the batch, added holds just the ballots
  // cast since, and these have to stay.
  if (cleared) ballots_.clear();
  ballots_.addAll(added);
}

}  // namespace zv::showserver
