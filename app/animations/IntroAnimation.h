#pragma once
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace zv {

class FadeGroup;
class Image;
class Texture;

// A splash shown frame by frame: each picture for 0.25 s, the last one 0.5 s longer, then the
// whole group fades out over 0.5 s. The object stays, transparent (it then takes no presses).
class IntroAnimation : public Component {
 public:
  Ref<zv::FadeGroup> FadeGroup;
  Ref<Image> CurrentImage;
  std::vector<std::shared_ptr<Texture>> AnimationFrames;  // at least one

  Routine SplashAnimation();

 protected:
  void Start() override;

 private:
  std::int32_t currentFrameId = 0;
};

}  // namespace zv
