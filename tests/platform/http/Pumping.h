#pragma once
#include <chrono>
#include <functional>
#include <thread>

#include "engine/World.h"

namespace zv::testing {

// Runs frames of a virtual-clock world while real transfers proceed, until the condition holds
// or the real-time deadline passes. Returns whether the condition held.
inline bool runFramesUntil(World& world, const std::function<bool()>& condition,
                           std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
  auto giveUp = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    world.advance(1.0 / 60.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace zv::testing
