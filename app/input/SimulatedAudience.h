#pragma once
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "engine/Ref.h"

namespace zv {

class EventSystem;
class Object;
class World;

// A member of the audience for rehearsals: acts only through taps, as a finger would. When a vote
// opens it taps VoteOption0 or VoteOption1 after a pause of 1 to 5 s; when an alert shows it taps
// AlertButton after 1 to 3 s, or as soon after that as nothing covers the button. Pauses and
// random choices come from the seed, so a run repeats.
class SimulatedAudience {
 public:
  enum class Voter { First, Second, Random, None };
  struct Options {
    Voter voter = Voter::None;
    bool ackAlerts = false;
    std::uint32_t seed = 1;
  };

  // Parses first|second|random|none; nullopt otherwise.
  static std::optional<Voter> parseVoter(const std::string& text);
  static void install(World& world, EventSystem& events, Options options);

  SimulatedAudience(World& world, EventSystem& events, Options options);
  void onFrame();

 private:
  void watchVote();
  void watchAlert();
  double pause(double from, double to);
  // Logs "tap NAME" and taps, when NAME is visible and nothing lies on it.
  bool tap(const std::string& name);

  World& world_;
  EventSystem& events_;
  Options options_;
  std::mt19937 random_;
  Ref<Object> seenVote_;
  std::optional<double> voteAt_;
  std::string voteTarget_;
  long seenAlert_ = 0;
  std::optional<double> ackAt_;
};

}  // namespace zv
