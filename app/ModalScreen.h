#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <string>

#include "app/FinderBaseClass.h"

namespace zv {

// A panel above the current screen, cloned by the ScreenManager from "ModalScreens/<name>".
// SetObjectData gets the opener's data (std::any) before EnterScreen runs; a modal handed data of
// the wrong kind throws std::bad_any_cast from its cast and is not opened.
class ModalScreen : public FinderBaseClass {
 public:
  // The modals; the names are also their template names.
  enum class ModalScreens : std::int32_t {
    MenuModal = 0,
    VotingModal = 1,
    ClueModal = 2,
  };

  std::function<void()> OnModalDisminss;
  std::function<void()> OnOk;
  std::function<void()> OnCancel;
  ModalScreens screenType = ModalScreens::MenuModal;

  virtual void EnterScreen() = 0;
  virtual void LeaveScreen() = 0;
  virtual void SetObjectData(std::any data) = 0;

  // Asks the ScreenManager to end the current modal and destroy it.
  void DismissModal();
  // Draws this modal above its siblings.
  void BringToTop();
  // Runs LeaveScreen, then destroys the modal's object.
  void LeaveAndDestroy();
  // LeaveAndDestroy for later, e.g. at the end of a closing tween; does nothing once the modal is gone.
  // The modal counts as closing from this call on.
  std::function<void()> LeaveAndDestroyLater();
  // On its way out: its closing motion runs, or it is about to be destroyed.
  bool isClosing() const;

 private:
  bool closing_ = false;
};

using ModalScreens = ModalScreen::ModalScreens;

std::string toString(ModalScreens modal);

}  // namespace zv
