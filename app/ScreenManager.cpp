#include "app/ScreenManager.h"

#include <exception>
#include <vector>

#include "app/ModalCloseLog.h"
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

// A change asked for while one runs (from the change event, or from the entering screen) is queued
// and carried out once the running one is complete, so a screen is never left twice and the
// transition step never runs for two changes at once.
void ScreenManager::ChangeScreen(GameScreens newOne) {
  if (changing_) {
    queuedChanges_.push_back(newOne);
    return;
  }
  struct ChangingScope {
    ScreenManager& manager;
    explicit ChangingScope(ScreenManager& m) : manager(m) { manager.changing_ = true; }
    ~ChangingScope() {
      manager.changing_ = false;
      manager.queuedChanges_.clear();
    }
  } scope(*this);
  Ref<ScreenManager> self = this;
  changeNow(newOne);
  while (self && !queuedChanges_.empty()) {
    const GameScreens next = queuedChanges_.front();
    queuedChanges_.pop_front();
    changeNow(next);
  }
}

GameScreen* ScreenManager::shownScreen() const {
  GameScreen* screen = currentScreen.get();
  return screen && !isLeaving(screen->object()) ? screen : nullptr;
}

bool ScreenManager::isLeaving(const Object& object) {
  for (const Object* at = &object; at; at = at->parent()) {
    if (at->destroyPending()) return true;
  }
  return false;
}

void ScreenManager::changeNow(GameScreens newOne) {
  // A screen that already left on its own this frame counts as gone, as it will be once the frame
  // ends: it is neither kept as the answer to a change to its type nor told to leave again.
  GameScreen* shown = shownScreen();
  if (shown && shown->screenType == newOne) return;
  const std::string path = screenPath(newOne);
  if (shown) {
    // Checked before the current screen leaves, so a bad request leaves it shown.
    if (!reusableScreen(newOne) && !world().assets().findTemplate(path)) {
      Log::error("Cannot change to " + toString(newOne) + ": no template " + path);
      return;
    }
    previousScreen = shown->screenType;
    Ref<GameScreen> leaving = shown;
    Ref<ScreenManager> self = this;
    shown->OnTransition = [self, newOne, leaving] {
      if (self) self->transitionStep(newOne, leaving);
    };
    shown->LeaveScreen(newOne);
    return;
  }
  auto* screen = cloneWith<GameScreen>(path, "Cannot show " + toString(newOne));
  if (!screen) return;
  currentScreen = screen;
  screen->EnterScreen();
  Log::info("screen " + toString(newOne));
}

// A screen is drawn under the modals open above the screens: a vote still open must not vanish
// behind the investigation screen that the alert's button brought.
void ScreenManager::placeBelowModals(Object& screen) {
  Object* parent = screen.parent();
  if (!parent) return;
  for (Object* sibling : parent->children()) {
    if (sibling == &screen) return;  // no modal before it
    if (sibling->getComponent<ModalScreen>() && !sibling->destroyPending()) {
      screen.setSiblingIndex(sibling->siblingIndex());
      return;
    }
  }
}

void ScreenManager::transitionStep(GameScreens newOne, Ref<GameScreen> leaving) {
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
  placeBelowModals(screen->object());
  screen->EnterScreen();
  Log::info("screen " + toString(newOne));
}

void ScreenManager::OpenModal(ModalScreens modal, std::any data) {
  const std::string path = "ModalScreens/" + toString(modal);
  auto* opened = cloneWith<ModalScreen>(path, "Cannot open " + toString(modal));
  if (!opened) return;
  const Ref<ModalScreen> before = currentModal;
  currentModal = opened;
  try {
    opened->SetObjectData(std::move(data));
    opened->EnterScreen();
  } catch (const std::bad_any_cast&) {
    Log::error("Cannot open " + toString(modal) + ": it was handed data of the wrong kind");
    world().destroy(opened->object());
    // The refused modal never opened: the one below stays the one a dismiss ends.
    currentModal = before;
    return;
  }
  if (!opened->alive() || isLeaving(opened->object())) return;  // closed itself while entering
  opened->object().addComponent<ModalCloseLog>(toString(modal));
  Log::info("modal " + toString(modal) + " opened");
}

void ScreenManager::DismissModal(bool alsoDestroy) {
  // A modal already on its way out (it closed itself, or was dismissed, earlier this frame) is
  // treated as the destroyed modal it is about to be.
  if (!currentModal || isLeaving(currentModal->object())) return;
  currentModal->LeaveScreen();
  if (alsoDestroy && currentModal) world().destroy(currentModal->object());
}

}  // namespace zv
