#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/Protocol.h"

namespace zv::showserver {

// One write to the show state: what the journal records and every store applies.
struct Change {
  enum class Kind { SetStatus, AddClue, AddAllClues, Vote, SetWait, Reset };

  Kind kind = Kind::Reset;
  std::string text;          // status string or counter key
  std::int32_t number = 0;   // clue number
  bool flag = false;         // wait flag
  std::vector<std::int32_t> numbers;  // every clue of the show, for AddAllClues

  static Change setStatus(std::string status) { return {Kind::SetStatus, std::move(status), 0, false, {}}; }
  static Change addClue(std::int32_t clue) { return {Kind::AddClue, {}, clue, false, {}}; }
  static Change addAllClues(std::vector<std::int32_t> clues) { return {Kind::AddAllClues, {}, 0, false, std::move(clues)}; }
  static Change vote(std::string key) { return {Kind::Vote, std::move(key), 0, false, {}}; }
  static Change setWait(bool on) { return {Kind::SetWait, {}, 0, on, {}}; }
  static Change reset() { return {Kind::Reset, {}, 0, false, {}}; }
};

// Only the show's clues are accepted (ClueSet); the bound keeps a clue set given as a wide range
// from growing the collected set without end.
inline constexpr std::size_t kMaxClues = 1000;
inline constexpr std::string_view kStartStatus = protocol::statusText(ServerStatus::NotStarted);

}  // namespace zv::showserver
