#include "app/ScreenManager.h"

#include <exception>
#include <vector>

#include "engine/Log.h"
#include "engine/World.h"

namespace zv {
namespace {

std::string screenPath(GameScreens screen) { return "GameScreens/" + toString(screen); }

// The first active object of that name that is not on its way out: a screen left earlier in this
// frame is still in the tree until the frame ends, and reusing it would leave no screen at all.
Object* findStaying(const std::vector<Object*>& level, const std::string& name) {
  for (Object* at : level) {
    if (!at->activeSelf() || at->destroyPending()) continue;
    if (at->name() == name) return at;
    if (Object* found = findStaying(at->children(), name)) return found;
  }
  return nullptr;
}

}  // namespace

void ScreenManager::Awake() {
  world().setTargetFrameRate(60);
  ChangeScreen(StartScreen);
}

Object* ScreenManager::reusableScreen(GameScreens screen) const {
  return findStaying(world().rootObjects(), toString(screen) + "(Clone)");
}

Object* ScreenManager::cloneUnderRoot(const std::string& templatePath) {
  if (!canvasRoot) Log::warning("ScreenManager has no canvasRoot; " + templatePath + " is placed at the scene root");
  return world().instantiate(templatePath, canvasRoot.get());
}

template <class T>
T* ScreenManager::cloneWith(const std::string& templatePath, const std::string& failure) {
  Object* clone = cloneUnderRoot(templatePath);
  if (!clone) {
    Log::error(failure + ": no template " + templatePath);
    return nullptr;
  }
  T* component = clone->getComponent<T>();
  if (!component) {
    Log::error(failure + ": " + templatePath + " has no " + typeName<T>() + " component");
    world().destroy(*clone);
  }
  return component;
}

void ScreenManager::ChangeScreen(GameScreens newOne) {
  if (currentScreen && currentScreen->screenType == newOne) return;
  const std::string path = screenPath(newOne);
  if (currentScreen) {
    // Checked before the current screen leaves, so a bad request leaves it shown.
    if (!reusableScreen(newOne) && !world().assets().findTemplate(path)) {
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
  auto* screen = cloneWith<GameScreen>(path, "Cannot show " + toString(newOne));
  if (!screen) return;
  currentScreen = screen;
  screen->EnterScreen();
}

void ScreenManager::transitionStep(GameScreens newOne, const Ref<GameScreen>& leaving) {
  if (OnChangeScreen.size() > 0) OnChangeScreen.invoke(previousScreen, newOne);
  Object* target = reusableScreen(newOne);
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
  auto* opened = cloneWith<ModalScreen>(path, "Cannot open " + toString(modal));
  if (!opened) return;
  currentModal = opened;
  try {
    opened->SetObjectData(std::move(data));
    opened->EnterScreen();
  } catch (const std::bad_any_cast&) {
    Log::error("Cannot open " + toString(modal) + ": it was handed data of the wrong kind");
    world().destroy(opened->object());
  }
}

void ScreenManager::DismissModal(bool alsoDestroy) {
  if (!currentModal) return;
  currentModal->LeaveScreen();
  if (alsoDestroy && currentModal) world().destroy(currentModal->object());
}

}  // namespace zv
