/*
 * Drains SDL's event queue into a list of InputEvents: poll() takes events off one at a time, and
 * translate() either fills in an InputEvent or returns false, which drops the event. Key events go
 * through fromKey() and keyOf(), while mouse and touch both end up as pointer events. Nothing is
 * remembered between calls; the canvas is consulted only to scale touch positions.
 */
#include "platform/sdl/SdlEventPump.h"

#include <SDL.h>

#include "platform/sdl/SdlCanvas.h"

namespace zv {
namespace {

// Several codes fold into one Key: Android's back button acts as Escape, and the keypad's Enter as
// Return. A code without a case still gives Key::Other, so the event is reported rather than lost.
Key keyOf(SDL_Keycode code) {
  switch (code) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Back;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_SPACE: return Key::Space;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    default: return Key::Other;
  }
}

// The character comes from the key's code, not from typed text, so Shift+A gives 'a' (97) with
// shift set. Arrow and function keys have codes far above 126, and Return (13) and Delete (127)
// fall just outside the range, so for these character keeps its default.
bool fromKey(const SDL_KeyboardEvent& key, InputEvent& out) {
  out.type = key.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
  out.key = keyOf(key.keysym.sym);
  if (key.keysym.sym >= 32 && key.keysym.sym < 127) out.character = static_cast<char32_t>(key.keysym.sym);
  out.ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  out.shift = (key.keysym.mod & KMOD_SHIFT) != 0;
  out.alt = (key.keysym.mod & KMOD_ALT) != 0;
  out.repeat = key.repeat != 0;
  return true;
}

}  // namespace

std::vector<InputEvent> SdlEventPump::poll() {
  std::vector<InputEvent> events;
  // Without SDL's event subsystem there is no queue to read, so the caller gets an empty list.
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return events;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    InputEvent translated;
    if (translate(event, translated)) events.push_back(translated);
  }
  return events;
}

bool SdlEventPump::translate(const SDL_Event& event, InputEvent& out) const {
  // Starts from a default event, so that nothing from an earlier use of out survives. After a
  // false return, out holds no meaningful event.
  out = InputEvent{};
  switch (event.type) {
    case SDL_QUIT:
      out.type = InputEvent::Type::Quit;
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return fromKey(event.key, out);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // A touch also produces a mouse event carrying SDL_TOUCH_MOUSEID; letting it through would
      // press twice for one tap.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return false;
      out = InputEvent::pointer(event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::PointerDown
                                                                  : InputEvent::Type::PointerUp,
                                static_cast<float>(event.button.x), static_cast<float>(event.button.y));
      return true;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
      out = InputEvent::pointer(InputEvent::Type::PointerMove, static_cast<float>(event.motion.x),
                                static_cast<float>(event.motion.y));
      return true;
    case SDL_MOUSEWHEEL:
      // A flipped wheel reports its values negated, so the sign is turned back: -1.5 becomes 1.5.
      out = InputEvent::wheelBy(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.preciseY
                                                                                : event.wheel.preciseY);
      // A purely horizontal scroll has no vertical part and is dropped here.
      return out.wheel != 0.0f;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // With a logical size set, SDL reports fingers normalised to the logical viewport.
      const float w = canvas_ ? static_cast<float>(canvas_->width()) : 1.0f;
      // Without a canvas the factor is 1 and positions stay between 0 and 1. On a canvas 1280
      // wide, a touch at x 0.25 lands at 320.
      const float h = canvas_ ? static_cast<float>(canvas_->height()) : 1.0f;
      const auto type = event.type == SDL_FINGERDOWN ? InputEvent::Type::PointerDown
                        : event.type == SDL_FINGERUP ? InputEvent::Type::PointerUp
                                                     : InputEvent::Type::PointerMove;
      // Finger ids move up by one, so SDL's finger 0 becomes pointer 1. The mouse cases pass no id
      // and take pointer()'s default.
      out = InputEvent::pointer(type, event.tfinger.x * w, event.tfinger.y * h,
                                static_cast<std::int64_t>(event.tfinger.fingerId) + 1);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace zv
