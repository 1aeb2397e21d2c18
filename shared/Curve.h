#pragma once
#include <vector>

namespace zv {

// A keyframed function of one float (animation timing), interpolated linearly between keys and
// held flat beyond the first and last key.
class Curve {
 public:
  struct Key {
    float time;
    float value;
  };

  Curve() = default;
  explicit Curve(std::vector<Key> keys);

  void addKey(float time, float value);
  const std::vector<Key>& keys() const { return keys_; }
  float Evaluate(float time) const;

 private:
  std::vector<Key> keys_;  // sorted by time
};

}  // namespace zv
