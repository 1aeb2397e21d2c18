#pragma once
#include <cstdint>
#include <set>
#include <vector>

#include "console/ServerLink.h"
#include "server/JsonResponse.h"
#include "server/ServerReply.h"

namespace zv {

// What the console keeps of its once-a-second items query: the latest answer (its wait flag shows
// on the panel and keeps the flag honest), the clues the audience holds, and whether the server
// was reached. Each reply is logged as the operator needs it.
class ItemsPoll {
 public:
  // Takes one reply to the items query, `answerLimit` seconds after it was sent at the latest;
  // returns the clue numbers that appeared or vanished, in ascending order. A reply without a
  // readable "OK" list changes no clue.
  std::vector<std::int32_t> take(const ServerReply& reply, double now, double answerLimit);

  const JsonResponse& latest() const { return latest_; }
  JsonResponse& latest() { return latest_; }
  const std::set<std::int32_t>& clues() const { return clues_; }
  const ServerLink& link() const { return link_; }

 private:
  JsonResponse latest_;
  std::set<std::int32_t> clues_;
  ServerLink link_;
};

}  // namespace zv
