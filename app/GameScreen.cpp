#include "app/GameScreen.h"

#include <utility>

#include "engine/Log.h"
#include "engine/World.h"

namespace zv {

void GameScreen::_Exit() {
  if (keepOnExit_) {
    keepOnExit_ = false;
    Log::warning("The screen change did not happen; " + toString(screenType) + " stays shown");
    return;
  }
  if (OnClose) OnClose();
  world().destroy(object());
}

void GameScreen::_Transition() {
  // Taken out before it runs: the step belongs to one change, and a call made from inside it may
  // set OnTransition anew without freeing the running step.
  auto step = std::exchange(OnTransition, nullptr);
  if (step) step();
}

}  // namespace zv
