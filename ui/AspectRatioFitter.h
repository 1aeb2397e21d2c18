#pragma once
#include "engine/Component.h"
#include "ui/LayoutController.h"

namespace zv {

// Keeps its RectTransform at aspectRatio (width / height):
//   WidthControlsHeight, HeightControlsWidth  one side follows the other
//   FitInParent     as large as fits inside the parent, centred
//   EnvelopeParent  as small as covers the parent, centred (a camera picture filling the screen)
class AspectRatioFitter : public Component, public LayoutController {
 public:
  enum class Mode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

  Mode aspectMode = Mode::None;
  float aspectRatio = 1.0f;

  void applyLayout() override;
};

}  // namespace zv
