#include "app/GameScreen.h"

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
  if (OnTransition) OnTransition();
}

}  // namespace zv
