// The projectionist's keys on a real SDL window (the offscreen video driver needs no display).
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/World.h"
#include "house/HouseKeys.h"
#include "platform/sdl/InputEvent.h"
#include "platform/sdl/SdlCanvas.h"
#include "ui/EventSystem.h"

namespace zv {
namespace {

// A letter has no key value of its own: it travels as Other, with the character telling which one
// it is.
InputEvent letter(char32_t c) { return InputEvent::keyDown(Key::Other, c); }

TEST(HouseKeys, FTogglesFullScreenEscapeLeavesItQQuits) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  World world;
  // SDL picks its video driver when video starts, so the variable has to be set before the window
  // opens.
  auto canvas = SdlCanvas::openWindow("house keys", 1920, 1080);
  ASSERT_TRUE(canvas);
  auto& events = EventSystem::of(world);
  bindHouseKeys(world, events, *canvas);
  // One frame follows each post, so the effect of a key is in place before the next check.
  auto press = [&](InputEvent e) {
    events.post(e);
    world.advance(1.0 / 30.0);
  };

  ASSERT_FALSE(canvas->fullscreen());
  press(letter(U'f'));
  EXPECT_TRUE(canvas->fullscreen());
  InputEvent held = letter(U'f');
  held.repeat = true;
  press(held);
  EXPECT_TRUE(canvas->fullscreen()) << "a held key toggles once";
  press(InputEvent::keyDown(Key::Back));
  EXPECT_FALSE(canvas->fullscreen());
  press(InputEvent::keyDown(Key::Back));
  EXPECT_FALSE(canvas->fullscreen()) << "Escape only ever leaves";
  // Two separate presses toggle twice, on and off again, unlike the repeat of a held key above.
  press(letter(U'f'));
  press(letter(U'f'));
  EXPECT_FALSE(canvas->fullscreen());
  press(letter(U'x'));
  EXPECT_FALSE(world.quitRequested());
  press(letter(U'q'));
  EXPECT_TRUE(world.quitRequested());
}

}  // namespace
}  // namespace zv
