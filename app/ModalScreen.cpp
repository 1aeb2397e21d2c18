#include "app/ModalScreen.h"

#include "app/ScreenManager.h"
#include "engine/Object.h"

namespace zv {

void ModalScreen::DismissModal() {
  if (auto* manager = ScreenManager::Instance(world())) manager->DismissModal(true);
}

void ModalScreen::BringToTop() { object().setAsLastSibling(); }

std::string toString(ModalScreens modal) {
  switch (modal) {
    case ModalScreens::MenuModal: return "MenuModal";
    case ModalScreens::VotingModal: return "VotingModal";
    case ModalScreens::ClueModal: return "ClueModal";
  }
  return "Modal" + std::to_string(static_cast<std::int32_t>(modal));
}

}  // namespace zv
