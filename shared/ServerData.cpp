/*
 * Returns the live state to its start, zeroing vote counts in place so the authored groups
 * survive.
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
  OwnVotes.clear();
  ServerUnreachable = false;
}

}  // namespace zv
