#pragma once
#include <cstdint>

namespace zv {

// Keys the UI names; everything else arrives as Other with its character (lower case) when it has one.
enum class Key { Other, Back, Enter, Space, Tab, Backspace, Delete, Left, Right, Up, Down, Home, End, PageUp, PageDown };

// One input happening, in the canvas's logical pixels (y grows downwards). Mouse and touch both
// arrive as pointer events; the back key is Escape on a PC and the back button on Android.
struct InputEvent {
  enum class Type { PointerDown, PointerMove, PointerUp, Wheel, KeyDown, KeyUp, Quit };

  Type type = Type::PointerMove;
  float x = 0.0f;
  float y = 0.0f;
  std::int64_t pointerId = 0;  // 0 the mouse, otherwise a finger
  float wheel = 0.0f;          // Wheel: notches, positive away from the user (scroll up)
  Key key = Key::Other;
  char32_t character = 0;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool repeat = false;

  static InputEvent pointer(Type type, float x, float y, std::int64_t id = 0) {
    InputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.pointerId = id;
    return e;
  }
  static InputEvent wheelBy(float notches) {
    InputEvent e;
    e.type = Type::Wheel;
    e.wheel = notches;
    return e;
  }
  static InputEvent keyDown(Key key, char32_t character = 0) {
    InputEvent e;
    e.type = Type::KeyDown;
    e.key = key;
    e.character = character;
    return e;
  }
};

}  // namespace zv
