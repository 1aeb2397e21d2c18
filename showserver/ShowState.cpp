#include "showserver/ShowState.h"

namespace zv::showserver {

void ShowState::apply(const Change& change) {
  switch (change.kind) {
    case Change::Kind::SetStatus:
      status_ = change.text;
      break;
    case Change::Kind::AddClue:
      addClue(change.number);
      break;
    case Change::Kind::AddAllClues:
      for (std::int32_t clue : change.numbers) addClue(clue);
      break;
    case Change::Kind::Vote:
      ++counts_[change.text];
      break;
    case Change::Kind::SetWait:
      wait_ = change.flag;
      break;
    case Change::Kind::Reset:
      *this = ShowState{};
      break;
  }
}

std::int64_t ShowState::count(std::string_view key) const {
  auto found = counts_.find(key);
  return found == counts_.end() ? 0 : found->second;
}

void ShowState::addClue(std::int32_t clue) {
  if (clueSet_.insert(clue).second) clues_.push_back(clue);
}

}  // namespace zv::showserver
