#pragma once

namespace zv {

class AssetStore;

// "ModalScreens/MenuModal": a dimmed backdrop (tap to close) and the side panel with one entry a
// screen ("MenuStart", "MenuInventory", "MenuInvestigation") and "MenuClose".
void registerMenuModalTemplate(AssetStore& assets);

}  // namespace zv
