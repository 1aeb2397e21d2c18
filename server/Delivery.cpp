/*
 * Builds a delivery's query and short name, and the wait between its retries.
 */
#include "server/Delivery.h"

#include <algorithm>
#include <cmath>

#include "server/Protocol.h"

namespace zv {

std::string Delivery::query() const {
  if (kind == Kind::Clue) return std::string(protocol::kAddClueQuery) + protocol::encodeQueryValue(value);
  return std::string(protocol::kVoteQuery) + protocol::encodeQueryValue(value);
}

std::string Delivery::describe() const { return (kind == Kind::Clue ? "clue " : "vote ") + value; }

// Doubles up to the limit: 1, 2, 3 and 4 failures give 1, 2, 4 and 4 seconds.
double Delivery::backOff(int failures) {
  constexpr double first = 1.0, longest = 4.0;
  return std::min(longest, first * std::pow(2.0, std::max(0, failures - 1)));
}

}  // namespace zv
