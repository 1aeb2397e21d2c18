#pragma once
#include <cstdint>
#include <optional>

namespace zv {

// The show status as the phones and the console know it. The numbers are internal; only the
// status strings travel (see server/Protocol.h).
enum class ServerStatus : std::int32_t {
  NotStarted = 10,
  InProgress = 20,
  Voting1 = 30,
  Voting2 = 40,
  Voting3 = 41,
  Voting4 = 42,
  Voting5 = 43,
  Investigation1 = 50,
  Investigation2 = 60,
  Ok = 70,
  Error = 80,
};

// The vote group a status opens: Voting1 group 0, Voting2 group 1, Voting4 group 3. The one place
// that says so: the app opens these votes, the console's branching table takes its groups here.
constexpr std::optional<int> votingGroupFor(ServerStatus status) {
  switch (status) {
    case ServerStatus::Voting1: return 0;
    case ServerStatus::Voting2: return 1;
    case ServerStatus::Voting4: return 3;
    default: return std::nullopt;
  }
}

// The status that opens a vote group, or nullopt for a group no status opens (group 2).
constexpr std::optional<ServerStatus> votingStatusFor(int group) {
  for (ServerStatus status : {ServerStatus::Voting1, ServerStatus::Voting2, ServerStatus::Voting4}) {
    if (votingGroupFor(status) == group) return status;
  }
  return std::nullopt;
}

}  // namespace zv
