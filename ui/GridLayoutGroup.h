#pragma once
#include "engine/Component.h"
#include "ui/LayoutController.h"
#include "ui/Padding.h"
#include "ui/Vector2.h"

namespace zv {

// Places the active children with a RectTransform in cells of cellSize, row by row from the top
// left, constraintCount columns (0: as many as fit the width). The grid is centred horizontally
// when centered is set. With fitHeightToContent the group's own height follows the rows.
class GridLayoutGroup : public Component, public LayoutController {
 public:
  Padding padding;
  Vector2 cellSize{100, 100};
  Vector2 spacing;
  int constraintCount = 0;
  bool centered = true;
  bool fitHeightToContent = false;

  void applyLayout() override;
};

}  // namespace zv
