/*
 * Stores votes as one settings string that is parsed into a map and formatted back. Each call
 * reads the store afresh, so no copy is held between calls.
 */
#include "app/VoteMemory.h"

#include <charconv>
#include <map>
#include <string>
#include <string_view>

#include "engine/Settings.h"
#include "engine/World.h"

namespace zv {
namespace {

using Votes = std::map<std::int32_t, std::int32_t>;

// A damaged pair is skipped: at worst that vote is asked again, and the server counts it once.
Votes parse(std::string_view text) {
  Votes votes;
  while (!text.empty()) {
    auto comma = text.find(',');
    std::string_view pair = text.substr(0, comma);
    // Shortened before the pair is checked, so each continue below still moves on and the loop
    // ends.
    text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
    auto colon = pair.find(':');
    if (colon == std::string_view::npos) continue;
    std::int32_t group = 0, option = 0;
    auto [groupEnd, groupError] = std::from_chars(pair.data(), pair.data() + colon, group);
    auto [optionEnd, optionError] = std::from_chars(pair.data() + colon + 1, pair.data() + pair.size(), option);
    // from_chars stops quietly at the first character it can't use, so the end pointers must match
    // as well: "1a:2" is refused. "1:2,x:3,4:0" yields groups 1 and 4.
    if (groupError != std::errc{} || optionError != std::errc{} || groupEnd != pair.data() + colon ||
        optionEnd != pair.data() + pair.size() || group < 0 || option < 0) {
      continue;
    }
    // If a group appears twice, the last pair wins.
    votes[group] = option;
  }
  return votes;
}

std::string format(const Votes& votes) {
  std::string text;
  for (const auto& [group, option] : votes) {
    if (!text.empty()) text += ',';
    text += std::to_string(group) + ":" + std::to_string(option);
  }
  return text;
}

}  // namespace

std::optional<std::int32_t> VoteMemory::Recalled(World& world, std::int32_t group) {
  auto* settings = world.service<Settings>();
  if (!settings) return std::nullopt;
  Votes votes = parse(settings->getString(SettingsKey));
  auto found = votes.find(group);
  if (found == votes.end()) return std::nullopt;
  return found->second;
}

void VoteMemory::Remember(World& world, std::int32_t group, std::int32_t option) {
  auto* settings = world.service<Settings>();
  if (!settings) return;
  // The whole string is rewritten, so the other groups are read first to keep them. Damaged pairs
  // drop out here.
  Votes votes = parse(settings->getString(SettingsKey));
  votes[group] = option;
  settings->setString(SettingsKey, format(votes));
}

void VoteMemory::ForgetAll(World& world) {
  auto* settings = world.service<Settings>();
  if (settings && settings->has(SettingsKey)) settings->remove(SettingsKey);
}

}  // namespace zv
