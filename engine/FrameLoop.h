#pragma once
#include <functional>
#include <optional>

namespace zv {

class World;

// Runs a world's frames at its target frame rate until it asks to quit.
// With a real clock, frames follow wall time. With a virtual clock, each frame moves the clock by
// one frame time and the loop paces itself at timeScale times real time (a rehearsal at 10x),
// or as fast as it can when timeScale is 0. A virtual clock can also be held back by another
// program's clock (holdUntil): a frame runs only once it ends at or before that time.
class FrameLoop {
 public:
  struct Options {
    // Virtual clock only: the latest world time the next frame may reach, asked before each frame;
    // nothing means not yet (the other clock has not started). While the frame does not fit the
    // loop waits, asking again every millisecond; afterFrame still runs then, so a quit is seen.
    std::function<std::optional<double>()> holdUntil = nullptr;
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
