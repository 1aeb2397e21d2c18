/*
 * Shares clock times between processes through a memory-mapped file, with no locks. One program
 * lays the file out and others map it after its size and header are checked; from then on both
 * hold the same kind of object over the same words. Times go in as seconds, are stored as whole
 * microseconds and come back as seconds. Each slot is atomic on its own, but nothing ties several
 * slots together into one snapshot.
 */
#include "engine/ClockLink.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace zv {
namespace {

// The file: a magic word, the slot count, then one 64-bit word a slot (microseconds, or
// kUnpublished). Every word is read and written whole with atomic operations.
constexpr std::int64_t kMagic = 0x5a56434c4f434b31;  // "ZVCLOCK1"
// Zero can't mark an empty slot, since it is a valid time, so the lowest 64-bit value does.
constexpr std::int64_t kUnpublished = std::numeric_limits<std::int64_t>::min();
constexpr std::size_t kHeaderWords = 2;

// Three slots take (2 + 3) * 8 = 40 bytes.
std::size_t bytesFor(int slots) { return (kHeaderWords + static_cast<std::size_t>(slots)) * sizeof(std::int64_t); }

// Reads errno, so call it straight after the failing system call, before anything else can
// overwrite it.
std::runtime_error failure(const std::string& what, const std::filesystem::path& file) {
  return std::runtime_error("clock link " + file.string() + ": " + what + ": " + std::strerror(errno));
}

// Closes the descriptor on every way out, throws included. A mapping outlives its descriptor, so
// closing after mmap is fine.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

void* mapShared(int fd, std::size_t bytes, const std::filesystem::path& file) {
  void* map = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) throw failure("cannot be mapped", file);
  return map;
}

std::int64_t load(std::int64_t* word) { return std::atomic_ref<std::int64_t>(*word).load(std::memory_order_acquire); }

}  // namespace

std::shared_ptr<ClockLink> ClockLink::create(const std::filesystem::path& file, int slots) {
  if (slots < 1 || slots > kMaxSlots) throw std::runtime_error("clock link: slots must be 1 to " + std::to_string(kMaxSlots));
  Fd fd{::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
  if (fd.fd < 0) throw failure("cannot be made", file);
  const std::size_t bytes = bytesFor(slots);
  if (::ftruncate(fd.fd, static_cast<off_t>(bytes)) != 0) throw failure("cannot be sized", file);
  auto* words = static_cast<std::int64_t*>(mapShared(fd.fd, bytes, file));
  // ftruncate leaves the file full of zeros, which would read as time 0, so each slot is marked
  // before the header is filled in.
  for (int i = 0; i < slots; ++i) std::atomic_ref<std::int64_t>(words[kHeaderWords + i]).store(kUnpublished);
  std::atomic_ref<std::int64_t>(words[1]).store(slots);
  // The magic word goes last: until it is there, open refuses the file, so nobody accepts a
  // half-built one.
  std::atomic_ref<std::int64_t>(words[0]).store(kMagic, std::memory_order_release);
  return std::shared_ptr<ClockLink>(new ClockLink(words, bytes, slots));
}

std::shared_ptr<ClockLink> ClockLink::open(const std::filesystem::path& file) {
  Fd fd{::open(file.c_str(), O_RDWR | O_CLOEXEC)};
  if (fd.fd < 0) throw failure("cannot be opened", file);
  struct stat info {};
  if (::fstat(fd.fd, &info) != 0) throw failure("cannot be read", file);
  const auto size = static_cast<std::size_t>(info.st_size);
  // Checked before mapping, because touching a mapped page beyond the file's end raises a signal
  // instead of an error. The least is 24 bytes: the header and one slot.
  if (size < bytesFor(1)) throw std::runtime_error("clock link " + file.string() + ": not a clock file (too short)");
  auto* words = static_cast<std::int64_t*>(mapShared(fd.fd, size, file));
  const std::int64_t slots = load(&words[1]);
  // The range tests come before the cast to int, so a huge stored count is refused rather than cut
  // down to a plausible one.
  if (load(&words[0]) != kMagic || slots < 1 || slots > kMaxSlots || bytesFor(static_cast<int>(slots)) > size) {
    ::munmap(words, size);
    throw std::runtime_error("clock link " + file.string() + ": not a clock file");
  }
  return std::shared_ptr<ClockLink>(new ClockLink(words, size, static_cast<int>(slots)));
}

ClockLink::ClockLink(void* map, std::size_t bytes, int slots) : map_(map), bytes_(bytes), slots_(slots) {}

ClockLink::~ClockLink() { ::munmap(map_, bytes_); }

std::int64_t* ClockLink::slot(int index) const {
  if (index < 0 || index >= slots_) {
    throw std::out_of_range("clock link: no slot " + std::to_string(index) + " of " + std::to_string(slots_));
  }
  return static_cast<std::int64_t*>(map_) + kHeaderWords + index;
}

void ClockLink::publish(int index, double seconds) {
  // NaN and infinity have no microsecond value; the slot keeps its last time.
  if (!std::isfinite(seconds)) return;
  std::atomic_ref<std::int64_t>(*slot(index)).store(std::llround(seconds * 1e6), std::memory_order_release);
}

std::optional<double> ClockLink::read(int index) const {
  const std::int64_t micros = load(slot(index));
  if (micros == kUnpublished) return std::nullopt;
  return static_cast<double>(micros) / 1e6;
}

// Followers at 2.0 and 1.5 give 1.5. Slots are read in turn while their programs may still be
// publishing.
std::optional<double> ClockLink::slowestFollower() const {
  double slowest = std::numeric_limits<double>::infinity();
  for (int i = 1; i < slots_; ++i) {
    auto time = read(i);
    if (!time) return std::nullopt;
    slowest = std::min(slowest, *time);
  }
  return slowest;
}

std::shared_ptr<VirtualClock> ClockLink::followerClock() const {
  auto clock = std::make_shared<VirtualClock>();
  // The leader is read just this once; the returned clock has no tie to the link afterwards.
  clock->advance(leader().value_or(0.0));
  return clock;
}

}  // namespace zv
