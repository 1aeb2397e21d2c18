#pragma once
#include <optional>
#include <string_view>

namespace zv {

// Keeps the server's wait flag honest. Only a jingle sequence may hold the phones: a flag the
// items answers still report set while none runs (its clear was lost, or a console left during a
// jingle) is cleared again, once a second at most, since an answer sent before the last clear
// arrived may still say YES.
class WaitFlagKeeper {
 public:
  // Ticks come a second apart, give or take a frame.
  static constexpr double kClearSpacing = 0.9;

  void sequenceStarted() { running_ = true; }
  void sequenceEnded() { running_ = false; }
  bool sequenceRunning() const { return running_; }

  // Whether the status tick should clear the flag, given the latest answer's WAIT.
  bool needsClear(std::string_view wait, double now) const;
  // Every clear, whoever asked for it.
  void cleared(double now) { lastClear_ = now; }

 private:
  bool running_ = false;
  std::optional<double> lastClear_;
};

}  // namespace zv
