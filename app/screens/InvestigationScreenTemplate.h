#pragma once

namespace zv {

class AssetStore;

// "GameScreens/InvestigationScreen": the camera picture covering the screen behind a scan frame,
// the title bar with the menu button, the wait panel, the clue-found panel and the message panel.
void registerInvestigationScreenTemplate(AssetStore& assets);

}  // namespace zv
