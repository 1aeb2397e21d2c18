#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shared/VotingGroup.h"
#include "showserver/StringHash.h"

namespace zv::showserver {

// The counter keys of the authored voting file (read by the shared reader), group by group. Only these counters exist on the
// server, so votes cannot grow its memory.
class VotingFile {
 public:
  // Both throw std::runtime_error naming the file and the faulty member.
  static VotingFile load(const std::filesystem::path& file);
  static VotingFile parse(std::string_view json, const std::string& origin);

  std::size_t groupCount() const { return groups_.size(); }
  // Keys of one group, each once, in option order; null when there is no such group.
  const std::vector<std::string>* groupKeys(std::int64_t index) const;
  bool hasKey(std::string_view key) const { return groupOf_.contains(key); }
  // The vote group a key counts in for "one vote per phone": the first group that holds it; -1
  // for a key of no group.
  std::int32_t groupOf(std::string_view key) const;
  // Every key of every group, each once, in file order.
  const std::vector<std::string>& allKeys() const { return allKeys_; }

  // A counter key travels unencoded in the query, so it must be a plain token.
  static bool isUrlSafe(std::string_view key);

 private:
  static VotingFile index(const std::vector<VotingGroup>& groups);

  std::vector<std::vector<std::string>> groups_;
  std::vector<std::string> allKeys_;
  StringMap<std::int32_t> groupOf_;
};

}  // namespace zv::showserver
