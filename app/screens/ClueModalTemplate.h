#pragma once

namespace zv {

class AssetStore;

// "ModalScreens/ClueModal" (the clue's card, closed by "ClueClose" or a tap beside it) and
// "ModalScreens/ClueAcquiredModal" (the small card; the screen manager has no way to open it).
void registerClueModalTemplates(AssetStore& assets);

}  // namespace zv
