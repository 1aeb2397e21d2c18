/*
 * Keeps keys in time order, which the binary searches rely on, and evaluates by blending the two
 * keys around a time.
 */
#include "shared/Curve.h"

#include <algorithm>

namespace zv {

Curve::Curve(std::vector<Key> keys) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

// A key whose time is already present goes after its equals, as the constructor's stable sort
// would leave it.
void Curve::addKey(float time, float value) {
  auto at = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Key& k) { return t < k.time; });
  keys_.insert(at, Key{time, value});
}

float Curve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Key& k) { return t < k.time; });
  auto prev = next - 1;
  float span = next->time - prev->time;
  if (span <= 0.0f) return next->value;
  // Between keys (0, 10) and (2, 20), time 0.5 gives f = 0.25 and the result 12.5.
  float f = (time - prev->time) / span;
  return prev->value + (next->value - prev->value) * f;
}

}  // namespace zv
