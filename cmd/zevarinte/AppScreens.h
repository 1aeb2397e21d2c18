#pragma once
#include <string>
#include <vector>

namespace zv {

// Pictures of the companion app's screens and modals, in the states a person meets them, for a
// designer to look at without a server:
//   zevarinte app-screens --out DIR   writes DIR/01-splash.png, DIR/02-tutorial.png, ...
int runAppScreens(const std::vector<std::string>& args);

}  // namespace zv
