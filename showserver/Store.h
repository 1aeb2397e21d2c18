#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "showserver/Change.h"

namespace zv::showserver {

// A store that cannot be read or written (Redis gone, disk full). The request gets an error answer.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ClueList {
  std::vector<std::int32_t> clues;
  bool wait = false;
};

// Where the show state lives. Reads may come from any thread at once. A change is answered through
// `done`, possibly on another thread, and only once the store has it for good (for a journal: on
// disk); `done` gets an empty string on success, else what went wrong.
class Store {
 public:
  using Done = std::function<void(const std::string& error)>;

  virtual ~Store() = default;

  virtual std::string describe() const = 0;
  virtual std::string status() = 0;
  virtual ClueList clues() = 0;
  // One count per key, in the same order; a key never voted for counts 0.
  virtual std::vector<std::int64_t> counts(std::span<const std::string> keys) = 0;
  virtual void apply(Change change, Done done) = 0;
  // Returns once every change handed to apply() has been answered.
  virtual void drain() {}
};

}  // namespace zv::showserver
