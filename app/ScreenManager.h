#pragma once
#include <any>
#include <deque>

#include "app/GameScreen.h"
#include "app/GameScreens.h"
#include "app/ModalScreen.h"
#include "app/Singleton.h"
#include "engine/Ref.h"
#include "ui/UiEvent.h"

namespace zv {

class Object;

// Shows one screen at a time and opens modals above it, cloning them from the asset store's
// "GameScreens/<name>" and "ModalScreens/<name>" templates under canvasRoot. When woken it asks for
// 60 frames a second and shows StartScreen, so a scene sets StartScreen and canvasRoot while it is
// being built (inside a World::ConstructionScope, as World::loadScene does).
// A missing template, or a clone without the screen or modal component, is logged and the change
// is abandoned: the screen that was shown stays shown. A change asked for while another is running
// waits for it to complete. Logs "screen NAME" for each screen shown and "modal NAME opened" /
// "modal NAME closed".
class ScreenManager : public Singleton<ScreenManager> {
 public:
  GameScreens StartScreen = GameScreens::StartScreen;
  Ref<Object> canvasRoot;
  // (previous, new) at each change away from an existing screen.
  UiEvent<GameScreens, GameScreens> OnChangeScreen;
  GameScreens previousScreen = GameScreens::StartScreen;
  Ref<GameScreen> currentScreen;
  Ref<ModalScreen> currentModal;

  void ChangeScreen(GameScreens newOne);
  void OpenModal(ModalScreens modal, std::any data = {});
  void DismissModal(bool alsoDestroy = true);

 protected:
  void Awake() override;

 private:
  void changeNow(GameScreens newOne);
  // Takes its own handle on the leaving screen: the screen's OnTransition may be replaced meanwhile.
  void transitionStep(GameScreens newOne, Ref<GameScreen> leaving);
  // The current screen unless it is already on its way out.
  GameScreen* shownScreen() const;
  static bool isLeaving(const Object& object);
  // An active "<name>(Clone)" already in the scene that is not being destroyed, or null.
  Object* reusableScreen(GameScreens screen) const;
  Object* cloneUnderRoot(const std::string& templatePath);
  void placeBelowModals(Object& screen);
  // A clone's component of type T, or null with the failure logged and the clone removed.
  template <class T>
  T* cloneWith(const std::string& templatePath, const std::string& failure);

  bool changing_ = false;
  std::deque<GameScreens> queuedChanges_;
};

}  // namespace zv
