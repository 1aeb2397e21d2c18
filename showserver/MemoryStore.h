#pragma once
#include <shared_mutex>

#include "showserver/ShowState.h"
#include "showserver/Store.h"

namespace zv::showserver {

// The state in memory only; also the read side of the journal store.
class MemoryStore : public Store {
 public:
  explicit MemoryStore(ShowState initial = {}) : state_(std::move(initial)) {}

  std::string describe() const override { return "memory (nothing kept across restarts)"; }
  std::string status() override;
  ClueList clues() override;
  std::vector<std::int64_t> counts(std::span<const std::string> keys) override;
  void apply(Change change, Done done) override;

  bool applyNow(const Change& change);  // ShowState::apply under the lock
  // Several changes in order under one lock, so readers wait once rather than once each.
  void applyAll(std::span<const Change> changes);
  ShowState snapshot() const;
  // Puts a whole new state in place at once (a copy of another store reloaded).
  void replace(ShowState state);

 private:
  mutable std::shared_mutex mutex_;
  ShowState state_;
};

}  // namespace zv::showserver
