#pragma once
#include <algorithm>
#include <functional>

namespace zv {

// Track position kept from a time source (the world's clock, or the samples an audio device has
// consumed): the position at the last start or seek plus the time run since.
class PlaybackClock {
 public:
  explicit PlaybackClock(std::function<double()> now) : now_(std::move(now)) {}

  double position() const { return running_ ? base_ + (now_() - startedAt_) : base_; }
  bool running() const { return running_; }

  void start() {
    if (running_) return;
    startedAt_ = now_();
    running_ = true;
  }
  void hold() {
    base_ = position();
    running_ = false;
  }
  void seek(double seconds) {
    base_ = seconds;
    startedAt_ = now_();
  }

 private:
  std::function<double()> now_;
  double base_ = 0.0;
  double startedAt_ = 0.0;
  bool running_ = false;
};

}  // namespace zv
