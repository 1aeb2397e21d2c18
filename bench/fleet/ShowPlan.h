#pragma once
#include <string>

namespace zv::fleet {

enum class Phase { Investigation, Vote, Ok };

// What the show does during one measurement, in seconds from the start of the measured window.
// Paced: investigation for the first 40 %, the vote for the next 40 %, then "OK". Storm: the vote
// opens at once and every phone votes within the first stormSeconds.
struct ShowPlan {
  double measuredSeconds = 30;
  bool voteStorm = false;
  double stormSeconds = 2;

  Phase phaseAt(double seconds) const;
  const char* statusAt(double seconds) const;
  double voteOpens() const { return voteStorm ? 0 : 0.4 * measuredSeconds; }
  // The window in which each phone's one vote falls.
  double voteWindow() const { return voteStorm ? stormSeconds : 0.2 * measuredSeconds; }
};

}  // namespace zv::fleet
