/*
 * Fills the small card from a ClueType record, with the name at size 60 and no description, and
 * closes through LeaveAndDestroy without an animation.
 */
#include "app/screens/ClueAcquiredModal.h"

#include "app/screens/ClueCard.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "shared/ClueType.h"
#include "ui/Text.h"

namespace zv {

void ClueAcquiredModal::SetObjectData(std::any data) {
  auto clue = clueFromData(data);
  if (ClueImage) showCluePicture(world(), *clue, *ClueImage);
  if (ClueText) ClueText->text = "<size=60>" + clue->Name;
}

void ClueAcquiredModal::CloseModal() { LeaveAndDestroy(); }

}  // namespace zv
