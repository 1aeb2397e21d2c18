#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "showserver/Change.h"
#include "showserver/PhonePresence.h"

namespace zv::showserver {

// A store that cannot be read or written (Redis gone, disk full). The request gets an error answer.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What became of one change.
struct ChangeResult {
  enum class Kind { Stored, SetFull, AlreadyCounted, Failed };
  Kind kind = Kind::Stored;
  std::string error;  // what went wrong, when Failed

  static ChangeResult stored() { return {}; }
  static ChangeResult setFull() { return {Kind::SetFull, {}}; }  // a new clue, refused at kMaxClues
  // A voter's vote in a group where its vote already counted: nothing changed.
  static ChangeResult alreadyCounted() { return {Kind::AlreadyCounted, {}}; }
  static ChangeResult failed(std::string error) { return {Kind::Failed, std::move(error)}; }
};

struct ClueList {
  std::vector<std::int32_t> clues;
  bool wait = false;
};

// Where the show state lives. Reads may come from any thread at once. A change is answered through
// `done`, possibly on another thread, and only once the store has it for good (for a journal: on
// disk). Each store checks the collected set's bound in the same step as the change, so that
// concurrent adds, and several servers on one store, cannot pass it; the same holds for a voter's
// one vote per group.
class Store {
 public:
  using Done = std::function<void(const ChangeResult& result)>;

  virtual ~Store() = default;

  virtual std::string describe() const = 0;
  virtual std::string status() = 0;
  virtual ClueList clues() = 0;
  // One count per key, in the same order; a key never voted for counts 0.
  virtual std::vector<std::int64_t> counts(std::span<const std::string> keys) = 0;
  // Per group index 0..groups-1: the voters whose vote counted there.
  virtual std::vector<std::int64_t> voted(std::size_t groups) = 0;
  virtual void apply(Change change, Done done) = 0;
  // Returns once every change handed to apply() has been answered.
  virtual void drain() {}

  // The phones this server has seen; every request with a phone id marks its phone here.
  PhonePresence& presence() { return presence_; }
  // Phones seen lately: those of this server, or of every server sharing the store.
  virtual std::int64_t phonesOnline() { return presence_.online(PhonePresence::Clock::now()); }

 private:
  PhonePresence presence_;
};

}  // namespace zv::showserver
