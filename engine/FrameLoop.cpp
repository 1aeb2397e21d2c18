/*
 * Drives a world until it asks to quit or the run time is up: each pass runs one frame, calls the
 * hook, then sleeps until a steady-clock deadline.
 */
#include "engine/FrameLoop.h"

#include <chrono>
#include <thread>

#include "engine/World.h"

namespace zv {

void FrameLoop::run(const Options& options) {
  using clock = std::chrono::steady_clock;
  const double start = world_.time();
  auto nextFrame = clock::now();
  while (!world_.quitRequested()) {
    // Summed frame times can fall a hair short of runFor; the tolerance prevents an extra frame.
    if (options.runFor && world_.time() - start >= *options.runFor - 1e-9) break;
    double frameTime = 1.0 / (world_.targetFrameRate() > 0 ? world_.targetFrameRate() : 60);
    if (world_.clock().isVirtual()) {
      world_.advance(frameTime);
    } else {
      world_.tick();
    }
    if (options.afterFrame) options.afterFrame();
    // At 60 frames per second and timeScale 10, each frame gets 1/600 s.
    double realFrame = world_.clock().isVirtual() ? (options.timeScale > 0 ? frameTime / options.timeScale : 0.0)
                                                  : frameTime;
    nextFrame += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(realFrame));
    auto now = clock::now();
    if (nextFrame > now) {
      std::this_thread::sleep_until(nextFrame);
    } else if (now - nextFrame > std::chrono::milliseconds(250)) {
      nextFrame = now;  // fell far behind (a stall): don't rush to catch up
    }
  }
}

}  // namespace zv
