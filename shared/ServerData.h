#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "shared/OwnVote.h"
#include "shared/ResettableAsset.h"
#include "shared/ServerStatus.h"
#include "shared/VotingGroup.h"

namespace zv {

// What a phone or the console knows of the live show. Only the server manager writes it, from
// the server's answers.
class ServerData : public ResettableAsset {
 public:
  ServerData() = default;
  explicit ServerData(std::vector<zv::VotingGroup> groups) : VotingGroup(std::move(groups)) {}

  zv::ServerStatus ServerStatus = zv::ServerStatus::NotStarted;
  // Replaced by every items answer: read it afresh each time, keep no reference to it.
  std::vector<std::int32_t> InvestigationItems;
  std::vector<zv::VotingGroup> VotingGroup;  // authored; only the options' Result change
  bool Wait = false;
  // This phone's votes by vote group index, and whether the server has counted them.
  std::map<std::int32_t, OwnVote> OwnVotes;
  // No answer from the server for a while: the phone says so and keeps trying.
  bool ServerUnreachable = false;

  // Back to the start values; questions, names, pictures and keys stay.
  void Reset() override;
};

}  // namespace zv
