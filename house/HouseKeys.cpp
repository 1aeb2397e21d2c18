/*
 * Adds a single key-down listener that switches full screen or asks the world to quit; it holds
 * world and canvas by reference, so both must outlive the listener.
 */
#include "house/HouseKeys.h"

#include "engine/World.h"
#include "platform/sdl/InputEvent.h"
#include "platform/sdl/SdlCanvas.h"
#include "ui/EventSystem.h"

namespace zv {

void bindHouseKeys(World& world, EventSystem& events, SdlCanvas& canvas) {
  events.onKeyDown.add([&world, &canvas](const InputEvent& e) {
    if (e.repeat) return;  // a key held down toggles once
    if (e.key == Key::Back) canvas.setFullscreen(false);
    else if (e.character == U'f') canvas.setFullscreen(!canvas.fullscreen());
    else if (e.character == U'q') world.requestQuit();
  });
}

}  // namespace zv
