/*
 * Registers the start screen's builder, which puts the StartScreen component and its layout on one
 * root.
 */
#include "app/screens/StartScreenTemplate.h"

#include "app/screens/ScreenStyle.h"
#include "app/screens/StartScreen.h"
#include "app/screens/StartScreenLayout.h"
#include "engine/AssetStore.h"
#include "engine/Object.h"

namespace zv {
namespace {

void buildScreen(Object& root) {
  // Comes first: the layout's children are placed inside the RectTransform added here.
  ScreenStyle::screenRoot(root);
  root.addComponent<StartScreen>();
  buildStartScreenLayout(root);
}

}  // namespace

void registerStartScreenTemplate(AssetStore& assets) { assets.registerTemplate("GameScreens/StartScreen", buildScreen); }

}  // namespace zv
