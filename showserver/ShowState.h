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
// per vote key, and the wait flag. Plain data; callers do the locking.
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

  // Restoring from a journal: counts arrive as totals.
  void setCount(std::string key, std::int64_t count) { counts_[std::move(key)] = count; }

 private:
  bool addClue(std::int32_t clue);

  std::string status_{kStartStatus};
  std::vector<std::int32_t> clues_;
  std::unordered_set<std::int32_t> clueSet_;
  StringMap<std::int64_t> counts_;
  bool wait_ = false;
};

}  // namespace zv::showserver
