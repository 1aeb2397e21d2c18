/*
 * Turns a reply into counts only when PHONES is present and not negative, so unknown never reads
 * as zero phones.
 */
#include "house/Presence.h"

#include "server/ServerReply.h"

namespace zv {

std::optional<Presence> Presence::from(const ServerReply& reply) {
  if (!reply.ok() || !reply.has(JsonResponse::Member::PHONES) || reply.json->PHONES < 0) return std::nullopt;
  Presence presence;
  presence.phones = reply.json->PHONES;
  presence.voted = reply.json->VOTED;
  return presence;
}

std::optional<std::int32_t> Presence::votedIn(int group) const {
  const std::string key = std::to_string(group);
  for (const auto& [name, count] : voted) {
    // A negative count is passed over and so reads as unknown.
    if (name == key && count >= 0) return count;
  }
  return std::nullopt;
}

}  // namespace zv
