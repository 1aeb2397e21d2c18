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
  std::int32_t number = 0;   // clue number, or a vote's group index
  bool flag = false;         // wait flag, or for a vote: it carries a voter
  std::vector<std::int32_t> numbers;  // every clue of the show, for AddAllClues
  // Who votes: a phone id or a seat, for a vote that counts once per voter and group. A copy of
  // a shared store learns only that a vote had a voter (flag), not who.
  std::string voter;

  static Change setStatus(std::string status) { return {Kind::SetStatus, std::move(status), 0, false, {}, {}}; }
  static Change addClue(std::int32_t clue) { return {Kind::AddClue, {}, clue, false, {}, {}}; }
  static Change addAllClues(std::vector<std::int32_t> clues) { return {Kind::AddAllClues, {}, 0, false, std::move(clues), {}}; }
  static Change vote(std::string key) { return {Kind::Vote, std::move(key), 0, false, {}, {}}; }
  // A vote that counts at most once for this voter in this group.
  static Change vote(std::string key, std::int32_t group, std::string voter) {
    return {Kind::Vote, std::move(key), group, true, {}, std::move(voter)};
  }
  static Change setWait(bool on) { return {Kind::SetWait, {}, 0, on, {}, {}}; }
  static Change reset() { return {Kind::Reset, {}, 0, false, {}, {}}; }

  bool countsOncePerVoter() const { return kind == Kind::Vote && flag; }
};

// Only the show's clues are accepted (ClueSet); the bound keeps a clue set given as a wide range
// from growing the collected set without end.
inline constexpr std::size_t kMaxClues = 1000;
// Vote groups a server keeps voter counts for: far more than a voting file holds.
inline constexpr std::int32_t kMostVoteGroups = 1000;
inline constexpr std::string_view kStartStatus = protocol::statusText(ServerStatus::NotStarted);

}  // namespace zv::showserver
