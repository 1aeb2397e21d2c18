#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "showserver/Change.h"
#include "showserver/StringHash.h"

namespace zv::showserver {

// The show as the server keeps it: status, collected clues in the order they came, one counter
// per vote key, the wait flag, and per vote group how many voters' votes counted there. Whether
// a voter's vote counts is the store's decision (Ballots); a vote applied here is counted. Plain
// data; callers do the locking.
class ShowState {
 public:
  // False when a new clue found the collected set full (kMaxClues); nothing changed then.
  bool apply(const Change& change);

  const std::string& status() const { return status_; }
  const std::vector<std::int32_t>& clues() const { return clues_; }
  bool hasClue(std::int32_t clue) const { return clueSet_.contains(clue); }
  bool wait() const { return wait_; }
  std::int64_t count(std::string_view key) const;
  const auto& counts() const { return counts_; }
  // Voters (phones or seats) whose vote counted in the group.
  std::int64_t voted(std::int32_t group) const;

  // Restoring from a journal or Redis: totals.
  void setVoted(std::int32_t group, std::int64_t voters);

  // Restoring from a journal: counts arrive as totals.
  void setCount(std::string key, std::int64_t count) { counts_[std::move(key)] = count; }

 private:
  bool addClue(std::int32_t clue);

  std::string status_{kStartStatus};
  std::vector<std::int32_t> clues_;
  std::unordered_set<std::int32_t> clueSet_;
  StringMap<std::int64_t> counts_;
  std::vector<std::int64_t> voted_;  // by group index
  bool wait_ = false;
};

}  // namespace zv::showserver
