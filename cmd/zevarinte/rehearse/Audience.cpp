/*
 * Splits the audience into drawn phones and consecutive, nearly equal groups of light ones: 10
 * phones, 2 drawn, 3 a process give the groups {2, 3}, {5, 3} and {8, 2}.
 */
#include "Audience.h"

#include <algorithm>

namespace zv::rehearse {

Audience Audience::plan(int phones, int drawn, int perProcess) {
  Audience audience;
  audience.phones = std::max(phones, 0);
  audience.drawn = std::clamp(drawn, 0, audience.phones);
  const int light = audience.phones - audience.drawn;
  if (light == 0) return audience;
  const int per = std::max(perProcess, 1);
  const int processes = (light + per - 1) / per;
  int first = audience.drawn;
  for (int p = 0; p < processes; ++p) {
    const int count = light / processes + (p < light % processes ? 1 : 0);
    audience.lightGroups.push_back({first, count});
    first += count;
  }
  return audience;
}

}  // namespace zv::rehearse
