#pragma once

namespace zv {

class AssetStore;

// "GameScreens/StartScreen".
void registerStartScreenTemplate(AssetStore& assets);

}  // namespace zv
