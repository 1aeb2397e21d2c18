#pragma once
#include "app/GameScreen.h"

namespace zv {

// The screen the app opens on.
class StartScreen : public GameScreen {
 public:
  void EnterScreen() override;
  void LeaveScreen(GameScreens newOne) override;
};

}  // namespace zv
