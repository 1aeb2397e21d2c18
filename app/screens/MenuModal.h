#pragma once
#include <any>

#include "app/GameScreens.h"
#include "app/ModalScreen.h"
#include "engine/Ref.h"

namespace zv {

class RectTransform;

// The side menu: slides in from the left over 0.2 s; each entry switches to its screen, keeps the
// menu drawn above the new screen and slides it out again.
class MenuModal : public ModalScreen {
 public:
  static constexpr float HiddenX = -700.0f;
  static constexpr float SlideTime = 0.2f;

  Ref<RectTransform> RT;

  void EnterScreen() override;
  void LeaveScreen() override {}
  void SetObjectData(std::any) override {}

  void OpenScript();
  void OpenInventory();
  void OpenInvestigation();
  // Slides the menu out, then destroys it. Slides already running are not stopped first.
  void CloseModal();

 private:
  void ChangeScreen(GameScreens screen);
};

}  // namespace zv
