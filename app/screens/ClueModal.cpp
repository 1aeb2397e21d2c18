/*
 * Fills the clue's card from the record it is opened with and times its opening, so that a
 * backdrop press during the bounce in is dropped.
 */
#include "app/screens/ClueModal.h"

#include "app/screens/ClueCard.h"
#include "app/screens/ModalMotion.h"
#include "engine/World.h"
#include "shared/ClueType.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace zv {

void ClueModal::SetObjectData(std::any data) {
  auto clue = clueFromData(data);
  if (ClueImage) showCluePicture(world(), *clue, *ClueImage);
  if (ClueText) ClueText->text = "<size=80>" + clue->Name + "\n<size=60>" + clue->Description;
}

void ClueModal::EnterScreen() {
  openedAt_ = world().time();
  popIn(ModalRT.get());
}

void ClueModal::CloseFromBackdrop() {
  // Opened at 10.0, the card ignores a press at 10.3 and closes on one at 10.5.
  if (world().time() - openedAt_ < kBackdropIgnoredFor) return;
  CloseModal();
}

void ClueModal::CloseModal() { shrinkAndClose(*this, ModalRT.get()); }

}  // namespace zv
