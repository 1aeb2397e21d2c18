#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "server/Protocol.h"
#include "shared/ServerStatus.h"

namespace zv {

// Where the console jumps within the show track.
enum class Branch : std::int32_t {
  FirstBranchDuca = 0,
  FirstBranchRigoletto = 1,
  SecondBranchDuca = 2,
  SecondBranchRigoletto = 3,
  PleaDuca = 4,
  PleaRigoletto = 5,
  Tolvane = 6,
};

struct BranchTime {
  Branch branch;
  float seconds;
  std::string_view name;
};

// The recording's layout: the Rigoletto side's sections, then the shared final section (also
// reached from the end of the Duca side), the end of the show, then the Duca side's sections.
inline constexpr std::array<BranchTime, 7> kBranchTimes{{
    {Branch::FirstBranchDuca, 3353.5f, "FirstBranchDuca"},
    {Branch::FirstBranchRigoletto, 1299.01f, "FirstBranchRigoletto"},
    {Branch::SecondBranchDuca, 4060.3f, "SecondBranchDuca"},
    {Branch::SecondBranchRigoletto, 1882.0f, "SecondBranchRigoletto"},
    {Branch::PleaDuca, 4843.8f, "PleaDuca"},
    {Branch::PleaRigoletto, 2611.9f, "PleaRigoletto"},
    {Branch::Tolvane, 3006.0f, "Tolvane"},
}};

// The end of the Duca side's last section: from here the show goes on at Tolvane.
inline constexpr float kEndOfLastSection = 5231.0f;
// Playing into this window (both ends included) stops the show.
inline constexpr float kStopWindowStart = 3352.0f;
inline constexpr float kStopWindowEnd = 3353.0f;

// The three votes that branch the show: status, vote group, the branches for each side, and the
// label of the vote's row of counts on the console. The table's order is the rows' order, top to
// bottom; everything that needs the votes, their groups or their rows iterates it.
struct BranchingVote {
  std::string_view status;
  int group;
  Branch duca;
  Branch rigoletto;
  std::string_view rowLabel;
};

// A branching vote of the status, its group as the show state knows it.
constexpr BranchingVote branchingVote(ServerStatus status, Branch duca, Branch rigoletto, std::string_view rowLabel) {
  return {protocol::statusText(status), *votingGroupFor(status), duca, rigoletto, rowLabel};
}

inline constexpr std::array<BranchingVote, 3> kBranchingVotes{{
    branchingVote(ServerStatus::Voting1, Branch::FirstBranchDuca, Branch::FirstBranchRigoletto, "Primo voto (VOTING1)"),
    branchingVote(ServerStatus::Voting2, Branch::SecondBranchDuca, Branch::SecondBranchRigoletto, "Secondo voto (VOTING2)"),
    branchingVote(ServerStatus::Voting4, Branch::PleaDuca, Branch::PleaRigoletto, "Terzo voto (VOTING4)"),
}};

}  // namespace zv
