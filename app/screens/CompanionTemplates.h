#pragma once

namespace zv {

class AssetStore;

// Every screen and modal template of the companion app, under "GameScreens/" and "ModalScreens/".
void registerCompanionTemplates(AssetStore& assets);

}  // namespace zv
