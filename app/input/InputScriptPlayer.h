#pragma once
#include <cstddef>
#include <vector>

#include "app/input/InputScript.h"

namespace zv {

class EventSystem;
class World;

// Plays an input script on the app clock: each action in the first frame at or after its time,
// through the event system, before the frame's components update. Each action is logged
// ("tap NAME", "back"); a tap on a name that is not visible then is a warning and is skipped.
// Install it after the event system, so that a back key lands in the frame that reads it.
class InputScriptPlayer {
 public:
  static void install(World& world, EventSystem& events, std::vector<InputAction> actions);

  InputScriptPlayer(World& world, EventSystem& events, std::vector<InputAction> actions);
  void runDue();
  bool finished() const { return next_ >= actions_.size(); }

 private:
  void perform(const InputAction& action);

  World& world_;
  EventSystem& events_;
  std::vector<InputAction> actions_;
  std::size_t next_ = 0;
};

}  // namespace zv
