#pragma once
#include <cstdint>
#include <string>

namespace zv {

// The full-size screens; the names are also their template names under "GameScreens/".
enum class GameScreens : std::int32_t {
  StartScreen = 0,
  InventoryScreen = 1,
  InvestigationScreen = 2,
};

std::string toString(GameScreens screen);

}  // namespace zv
