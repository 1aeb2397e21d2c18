/*
 * Picks the panel from each reported status; the reveal alone also depends on time. follow()
 * stores the status even while a reveal stays up, so tick() can then move to the panel the latest
 * status calls for. Both need times from the same clock.
 */
#include "house/HouseStage.h"

#include "console/StatusRules.h"
#include "server/Protocol.h"
#include "shared/ServerData.h"

namespace zv {

HouseStage::Panel HouseStage::panelFor(ServerStatus status) const {
  if (votingGroupFor(status)) return Panel::Vote;
  if (status == ServerStatus::Investigation1 || status == ServerStatus::Investigation2) return Panel::Clues;
  return Panel::Join;
}

void HouseStage::follow(ServerStatus status, const ServerData& state, double now) {
  const std::optional<std::string> current = protocol::EnumToString(status);
  status_ = status;
  if (auto ended = StatusRules::voteEnded(previous_, current)) {
    const int group = ended->group;
    const bool duca = StatusRules::ducaWins(&state, group);
    const auto index = static_cast<std::size_t>(group);
    const bool counted = index < state.VotingGroup.size() && state.VotingGroup[index].Element.size() >= 2;
    // Only marks the tie: the winner comes from ducaWins, and missing counts leave this false.
    const bool tie = counted && state.VotingGroup[index].Element[0].Result == state.VotingGroup[index].Element[1].Result;
    outcome_ = Outcome{group, duca ? 0 : 1, tie};
    revealEnds_ = now + kRevealSeconds;
    panel_ = Panel::Reveal;
  } else if (panel_ != Panel::Reveal || panelFor(status) != Panel::Join) {
    // A reveal gives way early only to a new vote or investigation.
    panel_ = panelFor(status);
    if (panel_ != Panel::Reveal) outcome_.reset();
  }
  // Set last, because voteEnded above compares with the status of the previous answer.
  previous_ = current;
}

void HouseStage::tick(double now) {
  if (panel_ != Panel::Reveal || now < revealEnds_) return;
  panel_ = panelFor(status_);
  outcome_.reset();
}

std::optional<int> HouseStage::group() const {
  // status_ may already be past the vote here, so the group comes from the outcome.
  if (panel_ == Panel::Reveal && outcome_) return outcome_->group;
  if (panel_ == Panel::Vote) return votingGroupFor(status_);
  return std::nullopt;
}

}  // namespace zv
