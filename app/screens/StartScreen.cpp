/*
 * Names its screen type on entry and ends itself on leaving.
 */
#include "app/screens/StartScreen.h"

namespace zv {

void StartScreen::EnterScreen() { screenType = GameScreens::StartScreen; }

void StartScreen::LeaveScreen(GameScreens) {
  _Transition();
  _Exit();
}

}  // namespace zv
