/*
 * Opens the menu modal with empty data; without a ScreenManager the press does nothing.
 */
#include "app/screens/DefaultScreen.h"

#include "app/ScreenManager.h"

namespace zv {

void DefaultScreen::OpenMenu() {
  if (auto* manager = ScreenManager::Instance(world())) manager->OpenModal(ModalScreens::MenuModal, {});
}

}  // namespace zv
