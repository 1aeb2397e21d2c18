#include "console/ItemsPoll.h"

#include <cstdio>
#include <string>

#include "console/ClueSet.h"
#include "engine/Log.h"

namespace zv {

std::vector<std::int32_t> ItemsPoll::take(const ServerReply& reply, double now, double answerLimit) {
  using Outcome = ServerReply::Outcome;
  if (reply.outcome == Outcome::NoAnswer) {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%.2f", answerLimit);
    Log::warning("Request Error: no answer within " + std::string(limit) + " s");
  } else if (!reply.reachedServer()) {
    Log::warning("Request Error");
  }
  link_.note(reply.reachedServer(), now);
  if (!reply.reachedServer()) return {};
  latest_ = reply.json.value_or(JsonResponse{});
  if (reply.outcome == Outcome::Unreadable) Log::warning("Items answer cannot be read: " + reply.error);
  if (!reply.ok()) return {};
  // An "OK" answer without a list (or with null for one) says nothing about the clues: the set
  // stays as it was rather than reading as "every clue vanished".
  if (!reply.has(JsonResponse::Member::ITEMS)) {
    Log::warning("Items answer without ITEMS ignored");
    return {};
  }
  return ClueSet::replace(clues_, latest_.ITEMS);
}

}  // namespace zv
