/*
 * Applies changes to the show in memory and answers reads of its counters. Collected clues live in
 * two containers, a vector for their order and a set for quick lookup, and addClue() is where both
 * grow together. Counters that were never touched read as 0.
 */
#include "showserver/ShowState.h"

namespace zv::showserver {

bool ShowState::apply(const Change& change) {
  switch (change.kind) {
    case Change::Kind::SetStatus:
      status_ = change.text;
      break;
    case Change::Kind::AddClue:
      return addClue(change.number);
    case Change::Kind::AddAllClues:
      for (std::int32_t clue : change.numbers) addClue(clue);
      break;
    case Change::Kind::Vote:
      ++counts_[change.text];
      // For a first vote in group 2, voted() gives 0 and setVoted() grows the vector to three
      // entries and stores 1.
      if (change.countsOncePerVoter()) setVoted(change.number, voted(change.number) + 1);
      break;
    case Change::Kind::SetWait:
      wait_ = change.flag;
      break;
    case Change::Kind::Reset:
      *this = ShowState{};
      break;
  }
  return true;
}

std::int64_t ShowState::count(std::string_view key) const {
  auto found = counts_.find(key);
  return found == counts_.end() ? 0 : found->second;
}

std::int64_t ShowState::voted(std::int32_t group) const {
  if (group < 0 || static_cast<std::size_t>(group) >= voted_.size()) return 0;
  return voted_[static_cast<std::size_t>(group)];
}

void ShowState::setVoted(std::int32_t group, std::int64_t voters) {
  // Groups come from the voting file (a handful); a stray index from elsewhere is ignored.
  if (group < 0 || group >= kMostVoteGroups) return;
  if (static_cast<std::size_t>(group) >= voted_.size()) voted_.resize(static_cast<std::size_t>(group) + 1, 0);
  voted_[static_cast<std::size_t>(group)] = voters;
}

bool ShowState::addClue(std::int32_t clue) {
  // A clue already collected succeeds even when the set is full, so sending it again does no harm.
  if (clueSet_.contains(clue)) return true;
  if (clues_.size() >= kMaxClues) return false;
  clueSet_.insert(clue);
  clues_.push_back(clue);
  return true;
}

}  // namespace zv::showserver
