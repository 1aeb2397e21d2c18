/*
 * Feeds scripted actions to the event system from a hook that runs early in the frame. A cursor
 * moves through the list once, so an action is used up when its time comes, whether or not its tap
 * finds a target.
 */
#include "app/input/InputScriptPlayer.h"

#include <memory>

#include "app/input/Taps.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "ui/EventSystem.h"

namespace zv {

// The service slot and the hook share the player, while world and events are held by reference and
// must outlive its use.
void InputScriptPlayer::install(World& world, EventSystem& events, std::vector<InputAction> actions) {
  auto player = std::make_shared<InputScriptPlayer>(world, events, std::move(actions));
  world.setService(player);
  world.addFrameHook(FrameStage::Early, [player] { player->runDue(); });
}

InputScriptPlayer::InputScriptPlayer(World& world, EventSystem& events, std::vector<InputAction> actions)
    : world_(world), events_(events), actions_(std::move(actions)) {}

// Stops at the first action not yet due, so the list must be sorted by time; several due together
// run in one frame.
void InputScriptPlayer::runDue() {
  // A little slack, so that "2.0" on a clock of 1/60 s steps is not a frame late.
  while (next_ < actions_.size() && actions_[next_].time <= world_.time() + 1e-6) perform(actions_[next_++]);
}

void InputScriptPlayer::perform(const InputAction& action) {
  switch (action.kind) {
    case InputAction::Kind::TapName:
      if (auto centre = visibleCentre(world_, action.name)) {
        Log::info("tap " + action.name);
        tapAt(events_, centre->x, centre->y);
      } else {
        Log::warning("input line " + std::to_string(action.line) + ": nothing named " + action.name +
                     " is visible; tap skipped");
      }
      break;
    case InputAction::Kind::TapPoint:
      Log::info(action.describe());
      tapAt(events_, action.x, action.y);
      break;
    case InputAction::Kind::Back:
      Log::info("back");
      events_.dispatch(InputEvent::keyDown(Key::Back));
      break;
  }
}

}  // namespace zv
