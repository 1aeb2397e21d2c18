/*
 * Names the screens for logs, template paths and clone lookup; an unlisted value such as 7 gives
 * "GameScreen7".
 */
#include "app/GameScreens.h"

namespace zv {

std::string toString(GameScreens screen) {
  switch (screen) {
    case GameScreens::StartScreen: return "StartScreen";
    case GameScreens::InventoryScreen: return "InventoryScreen";
    case GameScreens::InvestigationScreen: return "InvestigationScreen";
  }
  return "GameScreen" + std::to_string(static_cast<std::int32_t>(screen));
}

}  // namespace zv
