/*
 * Copies the counts of the branching votes into their label rows, leaving the old text wherever a
 * group, option or label is missing.
 */
#include "console/VoteDisplay.h"

#include <string>

#include "console/Branch.h"
#include "shared/ServerData.h"

namespace zv {

void updateVoteRows(const std::vector<VotingUIElements>& rows, const ServerData& state) {
  for (std::size_t row = 0; row < kBranchingVotes.size() && row < rows.size(); ++row) {
    // The row number picks a table entry, and that entry names the group, so rows need not follow
    // group numbers.
    const auto group = static_cast<std::size_t>(kBranchingVotes[row].group);
    if (group >= state.VotingGroup.size()) continue;
    const auto& options = state.VotingGroup[group].Element;
    const auto& labels = rows[row].Element;
    for (std::size_t k = 0; k < 2 && k < labels.size() && k < options.size(); ++k) {
      if (labels[k]) labels[k]->text = std::to_string(options[k].Result);
    }
  }
}

}  // namespace zv
