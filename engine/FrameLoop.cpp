#include "engine/FrameLoop.h"

#include <chrono>
#include <thread>

#include "engine/World.h"

namespace zv {
namespace {

// Whether a frame of frameTime from the world's time fits under the hold.
bool mayAdvance(const World& world, const FrameLoop::Options& options, double frameTime) {
  if (!options.holdUntil || !world.clock().isVirtual()) return true;
  const auto until = options.holdUntil();
  return until && world.time() + frameTime <= *until + 1e-9;
}

}  // namespace

void FrameLoop::run(const Options& options) {
  using clock = std::chrono::steady_clock;
  const double start = world_.time();
  auto nextFrame = clock::now();
  while (!world_.quitRequested()) {
    if (options.runFor && world_.time() - start >= *options.runFor - 1e-9) break;
    double frameTime = 1.0 / (world_.targetFrameRate() > 0 ? world_.targetFrameRate() : 60);
    if (!mayAdvance(world_, options, frameTime)) {
      if (options.afterFrame) options.afterFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      nextFrame = clock::now();  // time spent held is not a debt to run off later
      continue;
    }
    if (world_.clock().isVirtual()) {
      world_.advance(frameTime);
    } else {
      world_.tick();
    }
    if (options.afterFrame) options.afterFrame();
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
