#pragma once
#include <chrono>

namespace zv {

// Where the frame loop reads the time, in seconds.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
  virtual bool isVirtual() const { return false; }
};

// Wall time since the clock was made, optionally running faster than real time.
class RealClock : public Clock {
 public:
  explicit RealClock(double scale = 1.0) : scale_(scale) {}
  double now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() * scale_;
  }
  double scale() const { return scale_; }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  double scale_;
};

// Time that moves only when told to: tests, and rehearsals faster than real time.
class VirtualClock : public Clock {
 public:
  double now() const override { return now_; }
  bool isVirtual() const override { return true; }
  void advance(double seconds) { now_ += seconds; }

 private:
  double now_ = 0.0;
};

}  // namespace zv
