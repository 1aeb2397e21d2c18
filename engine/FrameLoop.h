#pragma once
#include <functional>
#include <optional>

namespace zv {

class World;

// Runs a world's frames at its target frame rate until it asks to quit.
// With a real clock, frames follow wall time. With a virtual clock, each frame moves the clock by
// one frame time and the loop paces itself at timeScale times real time (a rehearsal at 10x),
// or as fast as it can when timeScale is 0.
class FrameLoop {
 public:
  struct Options {
    double timeScale = 1.0;
    std::optional<double> runFor;  // stop after this much world time
    std::function<void()> afterFrame;
  };

  explicit FrameLoop(World& world) : world_(world) {}
  void run(const Options& options);
  void run() { run(Options{}); }

 private:
  World& world_;
};

}  // namespace zv
