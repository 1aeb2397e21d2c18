#pragma once
#include <chrono>
#include <cstdint>
#include <random>

namespace zv {

// After a connection to the server dropped, the requests that follow wait a random part of a
// second before they go out. When a whole hall loses its connections at once (a Wi-Fi reset, a
// server gone) the phones then come back spread over their polling second, not in one burst.
class ReconnectPause {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kShortest{50};
  static constexpr std::chrono::milliseconds kLongest{950};

  explicit ReconnectPause(std::uint64_t seed) : random_(seed) {}

  // A connection dropped at `now`: a pause begins, unless one is already running.
  void dropped(Clock::time_point now);
  bool holding(Clock::time_point now) const { return now < until_; }
  Clock::time_point until() const { return until_; }

 private:
  std::mt19937_64 random_;
  Clock::time_point until_{};
};

}  // namespace zv
