#pragma once
#include "engine/Component.h"
#include "engine/Ref.h"

namespace zv {

class FadeGroup;
class RectTransform;

// A splash that slowly enlarges its picture to 1.05 over 3 s, fades out from 2 s to 3 s and
// removes its own object at 3 s.
class NewIntroAnimation : public Component {
 public:
  Ref<zv::FadeGroup> FadeGroup;
  Ref<RectTransform> SplashRT;

 protected:
  void Start() override;
};

}  // namespace zv
