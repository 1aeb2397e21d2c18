#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "showserver/StringHash.h"

namespace zv::showserver {

// The phones this server has seen lately, by phone id: every request that carries an id marks
// its phone, and online() counts the phones seen within the window. Exact and cheap on the hot
// path: a request costs one hash lookup under one of several locks, and counting adds up a few
// per-tick totals instead of walking every phone. Times come from the caller, so tests run it on
// a clock of their own. Any thread.
class PhonePresence {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kWindow = std::chrono::seconds(5);
  static constexpr Clock::duration kTick = std::chrono::milliseconds(250);

  void seen(std::string_view phone, Clock::time_point now);
  std::int64_t online(Clock::time_point now) const;
  // The phones seen at `since` or later, each once (for sharing them with other servers).
  std::vector<std::string> seenSince(Clock::time_point since) const;
  // Phones remembered at all (those seen within the window, and a few older ones not yet swept).
  std::size_t remembered() const;

 private:
  static constexpr std::int64_t kWindowTicks = kWindow / kTick;
  // One slot per tick of the window: how many phones were last seen in that tick.
  struct Slot {
    std::int64_t tick = -1;
    std::int64_t phones = 0;
  };
  struct Shard {
    mutable std::mutex mutex;
    StringMap<std::int64_t> lastTick;  // phone -> tick it was last seen in
    std::array<Slot, kWindowTicks + 1> slots{};
    std::int64_t lastSweep = 0;
  };
  static constexpr std::size_t kShards = 16;

  static std::int64_t tickOf(Clock::time_point time);
  static void sweep(Shard& shard, std::int64_t now);
  Shard& shardOf(std::string_view phone);

  std::array<Shard, kShards> shards_;
};

}  // namespace zv::showserver
