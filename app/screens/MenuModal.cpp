/*
 * Moves the side panel by tweening its horizontal position and turns each entry into a screen
 * change. An entry goes through ChangeScreen, which asks the ScreenManager for the new screen
 * before it starts closing the menu.
 */
#include "app/screens/MenuModal.h"

#include "app/ScreenManager.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "tween/Tweens.h"
#include "ui/RectTransform.h"

namespace zv {

void MenuModal::EnterScreen() {
  if (!RT) return;
  RT->anchoredPosition = {HiddenX, 0.0f};
  Tweens::anchorPosX(*RT, 0.0f, SlideTime);
}

void MenuModal::OpenScript() { ChangeScreen(GameScreens::StartScreen); }
void MenuModal::OpenInventory() { ChangeScreen(GameScreens::InventoryScreen); }
void MenuModal::OpenInvestigation() { ChangeScreen(GameScreens::InvestigationScreen); }

void MenuModal::CloseModal() {
  if (!RT) {
    LeaveAndDestroy();
    return;
  }
  Tweens::anchorPosX(*RT, HiddenX, SlideTime).onComplete(LeaveAndDestroyLater());
}

void MenuModal::ChangeScreen(GameScreens screen) {
  if (auto* manager = ScreenManager::Instance(world())) manager->ChangeScreen(screen);
  // Must follow the screen change: a screen added later would otherwise cover the menu.
  BringToTop();
  CloseModal();
}

}  // namespace zv
