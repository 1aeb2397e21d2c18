/*
 * Returns the show state to its start values and maps a voting status to the index of its group.
 */
#include "shared/ServerData.h"

namespace zv {

void ServerData::Reset() {
  ServerStatus = zv::ServerStatus::NotStarted;
  InvestigationItems.clear();
  for (auto& group : VotingGroup) {
    for (auto& option : group.Element) option.Result = 0;
  }
  Wait = false;
}

std::optional<int> votingGroupFor(ServerStatus status) {
  switch (status) {
    case ServerStatus::Voting1: return 0;
    case ServerStatus::Voting2: return 1;
    case ServerStatus::Voting4: return 3;
    // Voting3 and Voting5 also end here, so callers must handle an empty result even during a
    // vote.
    default: return std::nullopt;
  }
}

}  // namespace zv
