/*
 * Tracks phones in shards, each with its own lock, a map from phone to last tick and a ring of
 * per-tick totals. seen() moves a phone from its old slot to the current one, so it is counted
 * once, and online() adds up the slots inside the window.
 */
#include "showserver/PhonePresence.h"

#include <functional>

namespace zv::showserver {

std::int64_t PhonePresence::tickOf(Clock::time_point time) { return time.time_since_epoch() / kTick; }

PhonePresence::Shard& PhonePresence::shardOf(std::string_view phone) {
  return shards_[std::hash<std::string_view>{}(phone) % kShards];
}

void PhonePresence::seen(std::string_view phone, Clock::time_point now) {
  const std::int64_t tick = tickOf(now);
  Shard& shard = shardOf(phone);
  std::lock_guard lock(shard.mutex);
  auto found = shard.lastTick.find(phone);
  if (found != shard.lastTick.end()) {
    // A time older than the recorded one is dropped here too, so a phone's tick never goes back.
    if (found->second >= tick) return;  // already counted in this tick
    // The ring has 21 slots for a window of 20 ticks, so tick 45 uses slot 3, as tick 24 did
    // before it.
    Slot& old = shard.slots[static_cast<std::size_t>(found->second % (kWindowTicks + 1))];
    if (old.tick == found->second) --old.phones;  // a slot since reused lies outside the window
    found->second = tick;
  } else {
    shard.lastTick.emplace(std::string(phone), tick);
  }
  Slot& slot = shard.slots[static_cast<std::size_t>(tick % (kWindowTicks + 1))];
  if (slot.tick != tick) slot = {tick, 0};
  ++slot.phones;
  if (tick - shard.lastSweep >= kWindowTicks) sweep(shard, tick);
}

// Phones gone quiet are forgotten, so that ids that come and go cannot grow the table for good.
void PhonePresence::sweep(Shard& shard, std::int64_t now) {
  std::erase_if(shard.lastTick, [&](const auto& entry) { return now - entry.second >= kWindowTicks; });
  shard.lastSweep = now;
}

std::int64_t PhonePresence::online(Clock::time_point now) const {
  const std::int64_t tick = tickOf(now);
  std::int64_t phones = 0;
  for (const Shard& shard : shards_) {
    std::lock_guard lock(shard.mutex);
    for (const Slot& slot : shard.slots) {
      // At tick 100 this takes ticks 81 to 100.
      if (slot.tick <= tick && tick - slot.tick < kWindowTicks) phones += slot.phones;
    }
  }
  return phones;
}

std::vector<std::string> PhonePresence::seenSince(Clock::time_point since) const {
  const std::int64_t first = tickOf(since);
  std::vector<std::string> phones;
  for (const Shard& shard : shards_) {
    std::lock_guard lock(shard.mutex);
    for (const auto& [phone, tick] : shard.lastTick) {
      // Whole ticks are compared, so a phone seen just before `since` in the same 250 ms tick is
      // included.
      if (tick >= first) phones.push_back(phone);
    }
  }
  return phones;
}

std::size_t PhonePresence::remembered() const {
  std::size_t count = 0;
  for (const Shard& shard : shards_) {
    std::lock_guard lock(shard.mutex);
    count += shard.lastTick.size();
  }
  return count;
}

}  // namespace zv::showserver
