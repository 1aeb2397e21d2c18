#pragma once

namespace zv {

class ModalScreen;
class RectTransform;

// The card modals' motion: the card bounces in from nothing over 0.5 s, and shrinks away over
// 0.2 s before the modal leaves and is destroyed. Without a card the modal closes at once.
void popIn(RectTransform* card);
void shrinkAndClose(ModalScreen& modal, RectTransform* card);

}  // namespace zv
