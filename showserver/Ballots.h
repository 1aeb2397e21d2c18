#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "showserver/StringHash.h"

namespace zv::showserver {

// The voters (phone ids or seats) whose vote counted, per vote group: what makes a repeated or
// retried vote from the same phone count once. Plain data; callers do the locking.
class Ballots {
 public:
  bool has(std::int32_t group, std::string_view voter) const { return voters_.contains(key(group, voter)); }
  // False when the voter had already voted in that group.
  bool add(std::int32_t group, std::string_view voter) { return voters_.insert(key(group, voter)).second; }
  void addAll(const Ballots& other) { voters_.insert(other.voters_.begin(), other.voters_.end()); }
  void clear() { voters_.clear(); }
  std::size_t size() const { return voters_.size(); }

 private:
  static std::string key(std::int32_t group, std::string_view voter) {
    return std::to_string(group) + "|" + std::string(voter);
  }

  StringSet voters_;  // "GROUP|VOTER"
};

}  // namespace zv::showserver
