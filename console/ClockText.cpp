/*
 * Splits whole seconds by integer division: 3725 gives 1, 62 % 60 = 2 and 5.
 */
#include "console/ClockText.h"

#include <cmath>
#include <cstdio>

namespace zv {

std::string formatClock(double seconds) {
  // Negated so that NaN becomes zero too.
  if (!(seconds > 0.0)) seconds = 0.0;
  const auto whole = static_cast<long long>(std::floor(seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  return text;
}

}  // namespace zv
