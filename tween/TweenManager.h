#pragma once
#include <memory>
#include <vector>

namespace zv {

class Lifetime;
class Tween;
class World;

// Plays a world's tweens on the world's clock, once a frame in the Animate stage, so a virtual
// clock drives them exactly: a tween started at world time T shows, at a frame of time T + x,
// its value x seconds in. Tweens made during a frame start in that frame, at its time.
class TweenManager {
 public:
  explicit TweenManager(World& world) : world_(world) {}
  // The world's manager, made and hooked into the frame on first use.
  static TweenManager& of(World& world);

  // Starts playing (the shortcuts in Tweens call this).
  void play(const std::shared_ptr<Tween>& tween);
  // Stops every tween of target where it stands, also those inside sequences; no callbacks run.
  void kill(const Lifetime* target);
  void killAll();
  bool isTweening(const Lifetime* target) const;
  std::size_t activeCount() const;

  // One step at the world's current time.
  void tick();

 private:
  World& world_;
  std::vector<std::shared_ptr<Tween>> playing_;
};

}  // namespace zv
