#include "app/screens/StartScreenTemplate.h"

#include "app/screens/ScreenStyle.h"
#include "app/screens/StartScreen.h"
#include "engine/AssetStore.h"
#include "engine/Object.h"

namespace zv {
namespace {

void buildScreen(Object& root) {
  ScreenStyle::screenRoot(root);
  root.addComponent<StartScreen>();
  ScreenStyle::rect(root, "Rule", 140, 700, 800, 6, ScreenStyle::accent);
  ScreenStyle::label(root, "Title", "<b>Zevarinte</b>", 60, 480, 960, 200, 130, ScreenStyle::ink, Text::Align::Center);
  ScreenStyle::label(root, "Subtitle", "L'indagine comincia a teatro.\nTieni il telefono a portata di mano.", 90, 760,
                     900, 300, 52, ScreenStyle::muted, Text::Align::Center);
}

}  // namespace

void registerStartScreenTemplate(AssetStore& assets) { assets.registerTemplate("GameScreens/StartScreen", buildScreen); }

}  // namespace zv
