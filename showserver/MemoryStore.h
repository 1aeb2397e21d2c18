#pragma once
#include <shared_mutex>

#include "showserver/Ballots.h"
#include "showserver/ShowState.h"
#include "showserver/Store.h"

namespace zv::showserver {

// The state in memory only; also the read side of the journal store and a Redis server's copy.
class MemoryStore : public Store {
 public:
  explicit MemoryStore(ShowState initial = {}, Ballots ballots = {})
      : state_(std::move(initial)), ballots_(std::move(ballots)) {}

  std::string describe() const override { return "memory (nothing kept across restarts)"; }
  std::string status() override;
  ClueList clues() override;
  std::vector<std::int64_t> counts(std::span<const std::string> keys) override;
  std::vector<std::int64_t> voted(std::size_t groups) override;
  void apply(Change change, Done done) override;

  // Decides a voter's vote against the ballots and applies the change, under the lock.
  ChangeResult applyNow(const Change& change);
  // Several changes already decided elsewhere (a Redis copy), in order under one lock, so
  // readers wait once rather than once each.
  void applyAll(std::span<const Change> changes);
  ShowState snapshot() const;
  // Puts a whole new state in place at once (a copy of another store reloaded).
  void replace(ShowState state);

  // For the journal's one writer: whether the voter's vote already counted in the group, and a
  // decided batch put in place, with the voters it added (after clearing them all, for a reset).
  bool hasBallot(std::int32_t group, std::string_view voter) const;
  void commit(ShowState state, const Ballots& added, bool cleared);

 private:
  mutable std::shared_mutex mutex_;
  ShowState state_;
  Ballots ballots_;
};

}  // namespace zv::showserver
