#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/Clock.h"

namespace zv {

// Clocks that programs on one machine share through a small mapped file, so that a rehearsal's
// phones run on the console's clock however loaded the machine is. Slot 0 is the leader's time
// (the console); every other slot is a follower's (a phone, or a process of many phones). A
// follower never runs past the leader; a leader on a virtual clock does not run more than its lead
// ahead of the slowest follower. A slot reads as nothing until its program first publishes.
class ClockLink {
 public:
  static constexpr int kMaxSlots = 1 << 16;

  // Makes (or empties) the file with slots slots, none published. Throws std::runtime_error.
  static std::shared_ptr<ClockLink> create(const std::filesystem::path& file, int slots);
  // Maps a file made by create. Throws std::runtime_error when it is missing or not such a file.
  static std::shared_ptr<ClockLink> open(const std::filesystem::path& file);

  ~ClockLink();
  ClockLink(const ClockLink&) = delete;
  ClockLink& operator=(const ClockLink&) = delete;

  int slots() const { return slots_; }
  // Throws std::out_of_range for a slot the file does not have.
  void publish(int slot, double seconds);
  std::optional<double> read(int slot) const;
  std::optional<double> leader() const { return read(0); }
  // The earliest follower's time; nothing while some follower has not published yet, and
  // +infinity when there are no followers.
  std::optional<double> slowestFollower() const;
  // A virtual clock standing at the leader's time now (0 before the leader starts), for a
  // follower that joins late, such as a phone started again during the show: it goes on from
  // there instead of playing the show so far again.
  std::shared_ptr<VirtualClock> followerClock() const;

 private:
  ClockLink(void* map, std::size_t bytes, int slots);
  std::int64_t* slot(int index) const;

  void* map_;
  std::size_t bytes_;
  int slots_;
};

}  // namespace zv
