#pragma once

namespace zv {

class EventSystem;
class SdlCanvas;
class World;

// The projectionist's keys: F toggles full screen, Escape leaves it, Q quits.
void bindHouseKeys(World& world, EventSystem& events, SdlCanvas& canvas);

}  // namespace zv
