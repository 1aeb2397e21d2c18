/*
 * Turns the groups read by the shared reader into three lookups built in one pass, so that votes
 * can be checked against a fixed set of keys. Both ways in end in index(), and the queries only
 * read what it built.
 */
#include "showserver/VotingFile.h"

#include <algorithm>

#include "shared/VotingFile.h"

namespace zv::showserver {

VotingFile VotingFile::load(const std::filesystem::path& file) { return index(zv::loadVotingFile(file)); }

VotingFile VotingFile::parse(std::string_view text, const std::string& origin) {
  return index(zv::parseVotingFile(text, origin));
}

// A key repeated inside a group is dropped there, but a key shared by two groups stays in both
// lists. Groups {a, b, a} and {b, c} give the lists {a, b} and {b, c}, allKeys_ a, b, c, and b
// counts in group 0, since emplace leaves an existing entry alone.
VotingFile VotingFile::index(const std::vector<VotingGroup>& groups) {
  VotingFile result;
  for (const auto& group : groups) {
    const auto index = static_cast<std::int32_t>(result.groups_.size());
    auto& keys = result.groups_.emplace_back();
    for (const auto& option : group.Element) {
      const std::string& key = option.VotableDBField;
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
      if (result.groupOf_.emplace(key, index).second) result.allKeys_.push_back(key);
    }
  }
  return result;
}

const std::vector<std::string>* VotingFile::groupKeys(std::int64_t index) const {
  if (index < 0 || index >= static_cast<std::int64_t>(groups_.size())) return nullptr;
  return &groups_[static_cast<std::size_t>(index)];
}

std::int32_t VotingFile::groupOf(std::string_view key) const {
  auto found = groupOf_.find(key);
  return found == groupOf_.end() ? -1 : found->second;
}

bool VotingFile::isUrlSafe(std::string_view key) { return zv::isUrlSafeToken(key); }

}  // namespace zv::showserver
