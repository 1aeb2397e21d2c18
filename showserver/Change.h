#pragma once
#include <cstdint>
#include <string>

namespace zv::showserver {

// One write to the show state: what the journal records and every store applies.
struct Change {
  enum class Kind { SetStatus, AddClue, AddAllClues, Vote, SetWait, Reset };

  Kind kind = Kind::Reset;
  std::string text;          // status string or counter key
  std::int32_t number = 0;   // clue number
  bool flag = false;         // wait flag

  static Change setStatus(std::string status) { return {Kind::SetStatus, std::move(status), 0, false}; }
  static Change addClue(std::int32_t clue) { return {Kind::AddClue, {}, clue, false}; }
  static Change addAllClues() { return {Kind::AddAllClues, {}, 0, false}; }
  static Change vote(std::string key) { return {Kind::Vote, std::move(key), 0, false}; }
  static Change setWait(bool on) { return {Kind::SetWait, {}, 0, on}; }
  static Change reset() { return {Kind::Reset, {}, 0, false}; }
};

// "set_all_items" adds every clue of the show, in this order.
inline constexpr std::int32_t kFirstClue = 1;
inline constexpr std::int32_t kLastClue = 44;
// The show has 44 clues; the bound only keeps a flood of made-up numbers from growing the set.
inline constexpr std::size_t kMaxClues = 1000;
inline constexpr std::string_view kStartStatus = "NOT_STARTED";

}  // namespace zv::showserver
