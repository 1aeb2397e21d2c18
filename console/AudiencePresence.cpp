/*
 * Turns a presence answer into counts: a wrong status or phone count rejects the whole body, then
 * the per-group map is filled for `votedIn`, where an absent group counts as 0.
 */
#include "console/AudiencePresence.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "server/Protocol.h"

namespace zv {

std::optional<AudiencePresence> AudiencePresence::read(std::string_view body) {
  const auto answer = nlohmann::json::parse(body, nullptr, false);
  if (!answer.is_object()) return std::nullopt;
  auto status = answer.find(protocol::kStatusMember);
  auto phones = answer.find(protocol::kPhonesMember);
  if (status == answer.end() || *status != protocol::kOk || phones == answer.end() || !phones->is_number_integer()) {
    return std::nullopt;
  }
  AudiencePresence presence;
  presence.phones = phones->get<std::int64_t>();
  if (auto voted = answer.find(protocol::kVotedMember); voted != answer.end() && voted->is_object()) {
    for (const auto& [key, count] : voted->items()) {
      std::int32_t group = 0;
      auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), group);
      // The key must be a number to its last character: "3" becomes group 3, while "3a" stops one
      // character early and is skipped. A bad entry costs only itself.
      if (error != std::errc{} || end != key.data() + key.size() || !count.is_number_integer()) continue;
      presence.voted[group] = count.get<std::int64_t>();
    }
  }
  return presence;
}

std::int64_t AudiencePresence::votedIn(std::int32_t group) const {
  auto found = voted.find(group);
  return found == voted.end() ? 0 : found->second;
}

}  // namespace zv
