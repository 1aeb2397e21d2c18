/*
 * Builds the two clue cards and registers each builder under its template path. Both builders make
 * a stretched root with the modal component, a dimmer behind, then a card whose picture and text
 * are stored in the modal, so that the data set later has somewhere to go. The large card also
 * hands over its rectangle, which the modal's motion moves.
 */
#include "app/screens/ClueModalTemplate.h"

#include "app/screens/ClueAcquiredModal.h"
#include "app/screens/ClueModal.h"
#include "app/screens/ScreenStyle.h"
#include "engine/AssetStore.h"
#include "engine/Object.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

namespace zv {
namespace {

// The picture set here is what a clue without a loadable picture of its own keeps, as
// showCluePicture then leaves the image alone.
Image& cluePicture(Object& parent, float x, float top, float size) {
  auto& image = ScreenStyle::box(parent, "ClueImage", x, top, size, size).addComponent<Image>();
  image.sprite = ScreenStyle::picture(parent, "Textures/App/clue_unknown");
  image.preserveAspect = true;
  image.raycastTarget = false;
  return image;
}

void buildClueModal(Object& root) {
  root.addComponent<RectTransform>().stretch();
  auto& modal = root.addComponent<ClueModal>();
  modal.screenType = ModalScreens::ClueModal;
  // The press handlers hold this Ref and test it first, so a press that finds no modal does
  // nothing.
  Ref<ClueModal> target(modal);
  auto close = [target] {
    if (target) target->CloseModal();
  };

  Object& backdrop = ScreenStyle::fill(root, "Backdrop");
  backdrop.addComponent<Image>().color = ScreenStyle::dimmer;
  // Does not share the close handler below: this press has to pass the opening delay, while the
  // ClueClose button closes at any moment.
  backdrop.addComponent<Button>().onClick.add([target] {
    if (target) target->CloseFromBackdrop();
  });

  Object& card = ScreenStyle::centredBox(root, "Card", 40, 60, 1000, 1800);
  card.addComponent<Image>().color = ScreenStyle::panel;
  modal.ModalRT = card.getComponent<RectTransform>();
  ScreenStyle::rect(card, "Rule", 0, 0, 1000, 10, ScreenStyle::accent).raycastTarget = false;
  // Centred by its numbers: 220 + 560 leaves 220 of the card's 1000 on the right.
  modal.ClueImage = &cluePicture(card, 220, 50, 560);

  auto& text = ScreenStyle::label(card, "ClueText", "", 50, 650, 900, 920, 60, ScreenStyle::ink);
  modal.ClueText = &text;

  // The text box ends at 650 + 920 = 1570, so the button at 1610 stays 40 clear of it.
  ScreenStyle::button(card, "ClueClose", "Chiudi", 250, 1610, 500, 140, ScreenStyle::accent, ScreenStyle::accentInk,
                      56)
      .onClick.add(close);
}

void buildClueAcquiredModal(Object& root) {
  root.addComponent<RectTransform>().stretch();
  auto& modal = root.addComponent<ClueAcquiredModal>();
  ScreenStyle::fill(root, "Backdrop").addComponent<Image>().color = ScreenStyle::dimmer;

  Object& card = ScreenStyle::centredBox(root, "Card", 140, 460, 800, 1000);
  card.addComponent<Image>().color = ScreenStyle::panel;
  ScreenStyle::rect(card, "Rule", 0, 0, 800, 10, ScreenStyle::accent).raycastTarget = false;
  ScreenStyle::label(card, "Caption", "<b>Nuova prova!</b>", 40, 40, 720, 80, 56, ScreenStyle::accent,
                     Text::Align::Center);
  modal.ClueImage = &cluePicture(card, 180, 140, 440);
  auto& text = ScreenStyle::label(card, "ClueText", "", 40, 600, 720, 180, 60, ScreenStyle::ink, Text::Align::Center);
  modal.ClueText = &text;
  Ref<ClueAcquiredModal> target(modal);
  ScreenStyle::button(card, "ClueAcquiredClose", "Ok", 200, 820, 400, 130, ScreenStyle::accent,
                      ScreenStyle::accentInk, 56)
      .onClick.add([target] {
        if (target) target->CloseModal();
      });
}

}  // namespace

void registerClueModalTemplates(AssetStore& assets) {
  assets.registerTemplate("ModalScreens/ClueModal", buildClueModal);
  assets.registerTemplate("ModalScreens/ClueAcquiredModal", buildClueAcquiredModal);
}

}  // namespace zv
