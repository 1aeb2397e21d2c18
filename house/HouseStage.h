#pragma once
#include <optional>
#include <string>

#include "shared/ServerStatus.h"

namespace zv {

class ServerData;

// Which panel the house screen shows, from the statuses the server reports: the way in before the
// show and between phases, the clues during an investigation, the live counts during a vote, and,
// for a few seconds after a branching vote ends, the side that won. No drawing, no clock of its
// own: it is told the time with each status.
class HouseStage {
 public:
  enum class Panel { Join, Clues, Vote, Reveal };

  // The outcome of a branching vote, decided as the console decides it.
  struct Outcome {
    int group = 0;
    int winner = 0;  // the winning option: 0 Duca, 1 Rigoletto
    bool tie = false;
  };

  static constexpr double kRevealSeconds = 8.0;

  // A status as the latest answer gave it, with the counts that came with it, at `now`.
  void follow(ServerStatus status, const ServerData& state, double now);
  // Ends the reveal once its time is up.
  void tick(double now);

  Panel panel() const { return panel_; }
  ServerStatus status() const { return status_; }
  // The vote group of the vote on show (Vote), or of the vote revealed (Reveal).
  std::optional<int> group() const;
  const std::optional<Outcome>& outcome() const { return outcome_; }
  bool beforeTheShow() const { return status_ == ServerStatus::NotStarted; }

 private:
  Panel panelFor(ServerStatus status) const;

  std::optional<std::string> previous_;
  ServerStatus status_ = ServerStatus::NotStarted;
  Panel panel_ = Panel::Join;
  std::optional<Outcome> outcome_;
  double revealEnds_ = 0.0;
};

}  // namespace zv
