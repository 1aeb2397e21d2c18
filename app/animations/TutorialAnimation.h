#pragma once
#include "engine/Component.h"
#include "engine/Ref.h"

namespace zv {

class FadeGroup;

// The tutorial overlay, shown on a device's first run only: the settings key "TUTORIAL_WATCHED" is
// written as soon as the overlay shows with no alert over it (a first start during an
// investigation opens on the alert, and a tutorial hidden under it was never seen), and on any
// later start the overlay removes itself at once.
// The settings store is the world's Settings service; without one the overlay shows every time.
class TutorialAnimation : public Component {
 public:
  static constexpr const char* WatchedKey = "TUTORIAL_WATCHED";

  Ref<zv::FadeGroup> FadeGroup;
  Ref<zv::FadeGroup> SwipeIndicatorCG;

  // Fades the overlay out over 0.5 s, then removes it.
  void CloseModal();
  // Fades the swipe indicator out over 0.5 s, then removes the indicator; the overlay stays.
  void HideSwipeIndicator();

 protected:
  void Start() override;
  void Update() override;

 private:
  bool seen_ = false;
};

}  // namespace zv
