#pragma once
#include <any>

#include "app/ModalScreen.h"
#include "engine/Ref.h"

namespace zv {

class Image;
class RichTextLabel;

// A small card with a clue's picture and name, closed at once. No ModalScreens value names it,
// so the screen manager cannot open it; a scene places it where it wants one.
class ClueAcquiredModal : public ModalScreen {
 public:
  Ref<Image> ClueImage;
  Ref<RichTextLabel> ClueText;

  // Takes a std::shared_ptr<ClueType>.
  void SetObjectData(std::any data) override;
  void EnterScreen() override {}
  void LeaveScreen() override {}
  void CloseModal();
};

}  // namespace zv
