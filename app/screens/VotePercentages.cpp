#include "app/screens/VotePercentages.h"

#include <algorithm>
#include <limits>

namespace zv {
namespace {

// 100 * part / whole rounded to the nearest whole number, halves to the even one; whole > 0.
std::int64_t roundedPercent(std::int64_t part, std::int64_t whole) {
  const std::int64_t scaled = 100 * part;
  std::int64_t quotient = scaled / whole;
  const std::int64_t twiceRemainder = 2 * (scaled % whole);
  if (twiceRemainder > whole || (twiceRemainder == whole && quotient % 2 != 0)) ++quotient;
  return quotient;
}

// Keeps 100 * (count + 1) and the sum of two of them inside 64 bits.
std::int64_t plusOne(std::int64_t count) {
  constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max() / 400;
  return std::clamp<std::int64_t>(count, 0, largest) + 1;
}

}  // namespace

VoteShares voteShares(std::int64_t count0, std::int64_t count1) {
  const std::int64_t a = plusOne(count0);
  const std::int64_t b = plusOne(count1);
  const std::int64_t total = a + b;
  VoteShares shares;
  shares.share0 = static_cast<float>(static_cast<double>(a) / static_cast<double>(total));
  shares.share1 = static_cast<float>(static_cast<double>(b) / static_cast<double>(total));
  shares.percent0 = roundedPercent(a, total);
  shares.percent1 = roundedPercent(b, total);
  return shares;
}

}  // namespace zv
