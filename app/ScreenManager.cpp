#include "app/ScreenManager.h"

#include <exception>

#include "engine/Log.h"
#include "engine/World.h"

namespace zv {
namespace {

std::string screenPath(GameScreens screen) { return "GameScreens/" + toString(screen); }

}  // namespace

void ScreenManager::Awake() {
  world().setTargetFrameRate(60);
  ChangeScreen(StartScreen);
}

Object* ScreenManager::cloneUnderRoot(const std::string& templatePath) {
  if (!canvasRoot) Log::warning("ScreenManager has no canvasRoot; " + templatePath + " is placed at the scene root");
  return world().instantiate(templatePath, canvasRoot.get());
}

void ScreenManager::ChangeScreen(GameScreens newOne) {
  if (currentScreen && currentScreen->screenType == newOne) return;
  const std::string path = screenPath(newOne);
  if (currentScreen) {
    // Checked before the current screen leaves, so a bad request leaves it shown.
    if (!world().find(toString(newOne) + "(Clone)") && !world().assets().findTemplate(path)) {
      Log::error("Cannot change to " + toString(newOne) + ": no template " + path);
      return;
    }
    previousScreen = currentScreen->screenType;
    Ref<GameScreen> leaving = currentScreen;
    Ref<ScreenManager> self = this;
    leaving->OnTransition = [self, newOne, leaving] {
      if (self) self->transitionStep(newOne, leaving);
    };
    leaving->LeaveScreen(newOne);
    return;
  }
  Object* clone = cloneUnderRoot(path);
  if (!clone) {
    Log::error("Cannot show " + toString(newOne) + ": no template " + path);
    return;
  }
  auto* screen = clone->getComponent<GameScreen>();
  if (!screen) {
    Log::error("Cannot show " + toString(newOne) + ": " + path + " has no GameScreen component");
    world().destroy(*clone);
    return;
  }
  currentScreen = screen;
  screen->EnterScreen();
}

void ScreenManager::transitionStep(GameScreens newOne, const Ref<GameScreen>& leaving) {
  if (OnChangeScreen.size() > 0) OnChangeScreen.invoke(previousScreen, newOne);
  Object* target = world().find(toString(newOne) + "(Clone)");
  const bool cloned = target == nullptr;
  if (target) {
    target->setParent(canvasRoot.get());
  } else {
    target = cloneUnderRoot(screenPath(newOne));
  }
  GameScreen* screen = target ? target->getComponent<GameScreen>() : nullptr;
  if (!screen) {
    Log::error("Cannot change to " + toString(newOne) + ": " + screenPath(newOne) + " has no GameScreen component");
    if (target && cloned) world().destroy(*target);
    if (leaving) leaving->keepOnExit_ = true;
    return;
  }
  currentScreen = screen;
  screen->EnterScreen();
}

void ScreenManager::OpenModal(ModalScreens modal, std::any data) {
  const std::string path = "ModalScreens/" + toString(modal);
  Object* clone = cloneUnderRoot(path);
  if (!clone) {
    Log::error("Cannot open " + toString(modal) + ": no template " + path);
    return;
  }
  auto* opened = clone->getComponent<ModalScreen>();
  if (!opened) {
    Log::error("Cannot open " + toString(modal) + ": " + path + " has no ModalScreen component");
    world().destroy(*clone);
    return;
  }
  currentModal = opened;
  try {
    opened->SetObjectData(std::move(data));
    opened->EnterScreen();
  } catch (const std::bad_any_cast&) {
    Log::error("Cannot open " + toString(modal) + ": it was handed data of the wrong kind");
    world().destroy(*clone);
  }
}

void ScreenManager::DismissModal(bool alsoDestroy) {
  if (!currentModal) return;
  currentModal->LeaveScreen();
  if (alsoDestroy && currentModal) world().destroy(currentModal->object());
}

}  // namespace zv
