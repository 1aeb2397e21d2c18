// The strip that says the server has gone quiet: calm (a fade), gone once it answers, and never in
// the way of a finger.
#include <gtest/gtest.h>

#include "app/screens/ConnectionIndicator.h"
#include "app/input/Taps.h"
#include "engine/World.h"
#include "shared/ServerData.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/EventSystem.h"
#include "ui/FadeGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

namespace zv {
namespace {

TEST(ConnectionIndicatorTest, FadesInWhileTheServerIsUnreachableAndLetsPressesThrough) {
  World world;
  auto& events = EventSystem::of(world);
  // The target gets the logical size, so the tap further down can be given in logical coordinates.
  events.setTargetSize(kLogicalWidth, kLogicalHeight);
  auto state = std::make_shared<ServerData>();
  int pressesBelow = 0;
  {
    World::ConstructionScope scope(world);
    Object& canvas = world.createObject("AppCanvas");
    canvas.addComponent<Canvas>();
    Object& below = world.createObject("Below", &canvas);
    // Stretched over the whole canvas, so a press anywhere that the strip does not keep for itself
    // reaches this counter.
    below.addComponent<RectTransform>().stretch();
    below.addComponent<Image>();
    below.addComponent<Button>().onClick.add([&] { ++pressesBelow; });
  }
  ConnectionIndicator& indicator = ConnectionIndicator::build(world, state);
  world.runFor(1.0);
  EXPECT_FLOAT_EQ(indicator.Group->alpha, 0.0f);

  state->ServerUnreachable = true;
  // This moment has to fall inside the fade, since alpha must lie strictly between 0 and 1. The
  // next 0.5 s must finish it, so a fade-in longer than 0.7 s breaks the test.
  world.runFor(0.2);
  EXPECT_GT(indicator.Group->alpha, 0.0f);
  EXPECT_LT(indicator.Group->alpha, 1.0f) << "it fades in, it does not flash";
  world.runFor(0.5);
  EXPECT_FLOAT_EQ(indicator.Group->alpha, 1.0f);
  // That is y = 1814, tapped at full alpha, when the strip is entirely there and could block the
  // button.
  tapAt(events, 540, 1920 - 176 + 70);  // on the strip
  EXPECT_EQ(pressesBelow, 1) << "the app below it stays usable";

  state->ServerUnreachable = false;
  world.runFor(0.6);
  EXPECT_FLOAT_EQ(indicator.Group->alpha, 0.0f);
}

}  // namespace
}  // namespace zv
