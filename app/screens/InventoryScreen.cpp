/*
 * Keeps the grid of collected clues in step with the server's answers. Entering the screen clears
 * the list and raises a request; the answer arrives later through OnServerRequestSuccessful, which
 * reads the ids from the shared ServerData and adds an element for each one not yet listed. Until
 * then a routine repeats the request, with answered_ as the flag that stops it.
 */
#include "app/screens/InventoryScreen.h"

#include "app/ScreenManager.h"
#include "app/device/AppDevice.h"
#include "app/screens/ClueCard.h"
#include "engine/AssetStore.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Waits.h"
#include "engine/World.h"
#include "shared/ClueType.h"
#include "shared/GameEvent.h"
#include "shared/ServerData.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

namespace zv {

std::string InventoryScreen::ElementName(std::int32_t clueId) { return "Clue " + std::to_string(clueId); }

void InventoryScreen::EnterScreen() {
  screenType = GameScreens::InventoryScreen;
  RefreshData();
}

void InventoryScreen::LeaveScreen(GameScreens) {
  _Transition();
  _Exit();
}

void InventoryScreen::RefreshData() {
  DeleteAllClues();
  answered_ = false;
  if (OnServerItemsRequest) OnServerItemsRequest->Raise();
  startRoutine(askUntilAnswered());
}

Routine InventoryScreen::askUntilAnswered() {
  // RefreshData has already asked once, so without an answer the requests go out at 0, 2, 4
  // seconds and so on.
  co_await WaitForSeconds{kAskAgainAfter};
  if (answered_) co_return;
  if (OnServerItemsRequest) OnServerItemsRequest->Raise();
  startRoutine(askUntilAnswered());
}

void InventoryScreen::OnServerRequestSuccessful() {
  if (!ServerData) return;
  // Set even when the answer lists no clues: an empty list is an answer too, and ends the asking.
  answered_ = true;
  // A copy: an answer arriving while elements are made must not change the list under the loop.
  const std::vector<std::int32_t> items = ServerData->InvestigationItems;
  for (std::int32_t item : items) {
    if (!isListed(item)) CreateClueElementGO(item);
  }
}

bool InventoryScreen::isListed(std::int32_t clueId) const {
  if (!CluesRoot) return false;
  const std::string name = ElementName(clueId);
  for (Object* child : CluesRoot->object().children()) {
    // Cleared elements remain children until the frame's end. Counting them would make an answer
    // in that same frame find the old "Clue 12" and add no new one.
    if (!child->destroyPending() && child->name() == name) return true;
  }
  return false;
}

void InventoryScreen::CreateClueElementGO(std::int32_t clueId) {
  if (!CluesRoot) return;
  Object* element = world().instantiate(ClueElement, &CluesRoot->object());
  if (!element) return;
  element->setName(ElementName(clueId));
  Image* image = element->childCount() > 0 ? element->child(0)->getComponent<Image>() : nullptr;
  // When the clue or the image is missing the element keeps its template picture, and still gets
  // its press handler.
  if (auto clue = world().assets().load<ClueType>(ClueType::AssetPath(clueId)); clue && image) {
    showCluePicture(world(), *clue, *image);
  }
  if (auto* button = element->getComponent<Button>()) {
    Ref<InventoryScreen> self(this);
    button->onClick.add([self, clueId] {
      if (self) self->OpenClueModal(clueId);
    });
  }
}

void InventoryScreen::DeleteAllClues() {
  if (!CluesRoot) return;
  for (Object* child : CluesRoot->object().children()) {
    child->setActive(false);  // out of the grid's layout at once; removal waits for the frame's end
    world().destroy(*child);
  }
}

void InventoryScreen::OpenClueModal(std::int32_t id) {
  // Comes before the load, so a press is felt even when no clue record is found and no card opens.
  AppDevice::of(world()).vibrate();
  auto clue = world().assets().load<ClueType>(ClueType::AssetPath(id));
  if (!clue) return;
  if (auto* manager = ScreenManager::Instance(world())) manager->OpenModal(ModalScreens::ClueModal, clue);
}

}  // namespace zv
