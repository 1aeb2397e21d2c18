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

std::optional<int> votingGroupFor(ServerStatus status) {
  switch (status) {
    case ServerStatus::Voting1: return 0;
    case ServerStatus::Voting2: return 1;
    case ServerStatus::Voting4: return 3;
    default: return std::nullopt;
  }
}

std::optional<ServerStatus> votingStatusFor(int group) {
  for (ServerStatus status : {ServerStatus::Voting1, ServerStatus::Voting2, ServerStatus::Voting4}) {
    if (votingGroupFor(status) == group) return status;
  }
  return std::nullopt;
}

}  // namespace zv
