/*
 * Answers what the play position, the vote counts and a change of status mean for the console.
 * Nothing is kept between calls, so the caller of voteEnded has to remember the previous status. A
 * missing sheet, state or group gives a plain fallback, not an error.
 */
#include "console/StatusRules.h"

#include "console/Timecodes.h"
#include "server/Protocol.h"
#include "shared/ServerData.h"

namespace zv::StatusRules {

std::string statusAt(const Timecodes* sheet, const std::function<float()>& position) {
  if (!sheet) return std::string(protocol::kOk);
  const auto cue = sheet->cueAt(position);
  return cue ? sheet->Timecode[*cue].ServerStatus : std::string(protocol::kOk);
}

namespace {

// Null unless the group exists and has at least two options, so callers may index 0 and 1
// unchecked. The pointer leads into the state itself and lasts only as long as that vector does.
const std::vector<VotingElement>* optionsOf(const ServerData* state, int group) {
  if (!state || group < 0 || group >= static_cast<int>(state->VotingGroup.size())) return nullptr;
  const auto& options = state->VotingGroup[static_cast<std::size_t>(group)].Element;
  return options.size() >= 2 ? &options : nullptr;
}

}  // namespace

bool ducaWins(const ServerData* state, int group) {
  const auto* options = optionsOf(state, group);
  return options && (*options)[0].Result > (*options)[1].Result;
}

std::string countsText(const ServerData* state, int group) {
  const auto* options = optionsOf(state, group);
  if (!options) return "no counts";
  return "Duca " + std::to_string((*options)[0].Result) + ", Rigoletto " + std::to_string((*options)[1].Result);
}

std::optional<BranchingVote> voteEnded(const std::optional<std::string>& previous,
                                       const std::optional<std::string>& current) {
  // An empty optional differs from any status, so without a current status no vote has ended. An
  // empty previous one matches no table entry either.
  if (current != protocol::kOk) return std::nullopt;
  for (const auto& vote : kBranchingVotes) {
    if (previous == vote.status) return vote;
  }
  return std::nullopt;
}

bool isInvestigation(const std::optional<std::string>& status) {
  return status == protocol::EnumToString(ServerStatus::Investigation1) ||
         status == protocol::EnumToString(ServerStatus::Investigation2);
}

}  // namespace zv::StatusRules
