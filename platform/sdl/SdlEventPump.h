#pragma once
#include <vector>

#include "platform/sdl/InputEvent.h"

union SDL_Event;

namespace zv {

class SdlCanvas;

// Turns SDL's queued events into InputEvents in the canvas's logical pixels. Touches arrive once
// (SDL's mouse copies of them are dropped).
class SdlEventPump {
 public:
  explicit SdlEventPump(const SdlCanvas* canvas) : canvas_(canvas) {}
  std::vector<InputEvent> poll();
  // One SDL event, or false when the UI has no use for it.
  bool translate(const SDL_Event& event, InputEvent& out) const;

 private:
  const SdlCanvas* canvas_;
};

}  // namespace zv
