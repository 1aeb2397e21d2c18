#pragma once
#include <functional>

#include "app/FinderBaseClass.h"
#include "app/GameScreens.h"

namespace zv {

// A full-size screen, cloned by the ScreenManager from "GameScreens/<name>". EnterScreen sets
// screenType and starts the screen's work; LeaveScreen(newOne) must call _Transition() and then
// _Exit(), in that order.
class GameScreen : public FinderBaseClass {
 public:
  std::function<void()> OnClose;
  std::function<void()> OnTransition;
  GameScreens screenType = GameScreens::StartScreen;

  virtual void EnterScreen() = 0;
  virtual void LeaveScreen(GameScreens newOne) = 0;

 protected:
  // Runs OnClose, then removes the screen (at the end of the frame).
  void _Exit();
  void _Transition();

 private:
  friend class ScreenManager;
  // Set when the screen that should replace this one could not be made: this one stays shown.
  bool keepOnExit_ = false;
};

}  // namespace zv
