#pragma once

namespace zv {

class AssetStore;

inline constexpr const char* ClueElementTemplatePath = "Templates/ClueElement";

// "GameScreens/InventoryScreen" (title bar with the menu button, a scrolling grid of the collected
// clues, a hint while it is empty) and its list element "Templates/ClueElement".
void registerInventoryScreenTemplate(AssetStore& assets);

}  // namespace zv
