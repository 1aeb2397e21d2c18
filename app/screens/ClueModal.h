#pragma once
#include <any>

#include "app/ModalScreen.h"
#include "engine/Ref.h"

namespace zv {

class Image;
class RectTransform;
class RichTextLabel;

// A clue's card: picture, name and description; bounces in over 0.5 s and shrinks away over 0.2 s.
class ClueModal : public ModalScreen {
 public:
  Ref<RectTransform> ModalRT;
  Ref<Image> ClueImage;
  Ref<RichTextLabel> ClueText;

  // Takes a std::shared_ptr<ClueType>.
  void SetObjectData(std::any data) override;
  void EnterScreen() override;
  void LeaveScreen() override {}
  void CloseModal();
  // The backdrop's press: a second tap of a double tap on the clue's tile lands there while the
  // card is still growing in, and must not close the card it just opened.
  void CloseFromBackdrop();
  static constexpr double kBackdropIgnoredFor = 0.5;  // the card's bounce in

 private:
  double openedAt_ = 0.0;
};

}  // namespace zv
