#pragma once
#include <string>
#include <vector>

namespace zv {

class World;

// One portrait screen showing every UI element, for a person to look at:
//   zevarinte gallery --out gallery.png   rendered offscreen, no display needed
//   zevarinte gallery --window            live in a window (buttons and slider respond)
int runGallery(const std::vector<std::string>& args);

// Builds the gallery's canvas into world.
void buildGallery(World& world);

}  // namespace zv
