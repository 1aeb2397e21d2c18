/*
 * Scales a modal's card in and out; both motions first stop the tweens already on it.
 */
#include "app/screens/ModalMotion.h"

#include "app/ModalScreen.h"
#include "tween/Tweens.h"
#include "ui/RectTransform.h"

namespace zv {

void popIn(RectTransform* card) {
  if (!card) return;
  Tweens::kill(*card);
  card->localScale = {0, 0, 1};
  Tweens::scale(*card, {1, 1, 1}, 0.5f).setEase(Ease::OutBounce);
}

void shrinkAndClose(ModalScreen& modal, RectTransform* card) {
  if (!card) {
    modal.LeaveAndDestroy();
    return;
  }
  // Closing during the bounce would otherwise leave two tweens setting the same scale.
  Tweens::kill(*card);
  Tweens::scale(*card, {0, 0, 1}, 0.2f).onComplete(modal.LeaveAndDestroyLater());
}

}  // namespace zv
