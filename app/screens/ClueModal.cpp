#include "app/screens/ClueModal.h"

#include "app/screens/ClueCard.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "shared/ClueType.h"
#include "tween/Tweens.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

namespace zv {

void ClueModal::SetObjectData(std::any data) {
  auto clue = clueFromData(data);
  if (ClueImage) showCluePicture(world(), *clue, *ClueImage);
  if (ClueText) ClueText->text = "<size=80>" + clue->Name + "\n<size=60>" + clue->Description;
}

void ClueModal::EnterScreen() {
  if (!ModalRT) return;
  Tweens::kill(*ModalRT);
  ModalRT->localScale = {0, 0, 1};
  Tweens::scale(*ModalRT, {1, 1, 1}, 0.5f).setEase(Ease::OutBounce);
}

void ClueModal::CloseModal() {
  Ref<ClueModal> self(this);
  auto finish = [self] {
    if (!self) return;
    self->LeaveScreen();
    self->world().destroy(self->object());
  };
  if (!ModalRT) {
    finish();
    return;
  }
  Tweens::kill(*ModalRT);
  Tweens::scale(*ModalRT, {0, 0, 1}, 0.2f).onComplete(finish);
}

}  // namespace zv
