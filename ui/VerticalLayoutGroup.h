#pragma once
#include "engine/Component.h"
#include "ui/LayoutController.h"
#include "ui/Padding.h"

namespace zv {

// Stacks the active children with a RectTransform from the top down, in sibling order. Each child
// keeps its height; with childControlWidth it spans the inner width, otherwise it keeps its width
// and is aligned by childAlignment. With fitHeightToContent the group's own height follows its
// content (a list inside a taller parent).
class VerticalLayoutGroup : public Component, public LayoutController {
 public:
  enum class Align { Start, Center, End };

  Padding padding;
  float spacing = 0;
  bool childControlWidth = true;
  Align childAlignment = Align::Start;
  bool fitHeightToContent = false;

  void applyLayout() override;
};

}  // namespace zv
