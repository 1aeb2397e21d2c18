/*
 * Gives modals their ways to close: through the ScreenManager, directly, or after a closing
 * motion.
 */
#include "app/ModalScreen.h"

#include "app/ScreenManager.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/World.h"

namespace zv {

// Ends the manager's current modal, which need not be this one.
void ModalScreen::DismissModal() {
  if (auto* manager = ScreenManager::Instance(world())) manager->DismissModal(true);
}

void ModalScreen::BringToTop() { object().setAsLastSibling(); }

void ModalScreen::LeaveAndDestroy() {
  LeaveScreen();
  world().destroy(object());
}

bool ModalScreen::isClosing() const { return closing_ || object().destroyPending(); }

std::function<void()> ModalScreen::LeaveAndDestroyLater() {
  // Set now and not in the returned function, so isClosing is already true while the motion runs.
  closing_ = true;
  Ref<ModalScreen> self(this);
  return [self] {
    if (self) self->LeaveAndDestroy();
  };
}

std::string toString(ModalScreens modal) {
  switch (modal) {
    case ModalScreens::MenuModal: return "MenuModal";
    case ModalScreens::VotingModal: return "VotingModal";
    case ModalScreens::ClueModal: return "ClueModal";
  }
  // A value outside the enum still gets a name: 7 gives "Modal7".
  return "Modal" + std::to_string(static_cast<std::int32_t>(modal));
}

}  // namespace zv
