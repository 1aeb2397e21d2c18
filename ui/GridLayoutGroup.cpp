/*
 * Reads the group's own width to find the column count, places the children by index, then may fit
 * the group's height to the rows.
 */
#include "ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "ui/ChildLayout.h"
#include "ui/RectTransform.h"

namespace zv {

void GridLayoutGroup::applyLayout() {
  auto* own = object().getComponent<RectTransform>();
  if (!own) return;
  const auto items = ChildLayout::children(object());
  const float inner = own->rect().width - padding.left - padding.right;
  int columns = constraintCount;
  if (columns <= 0) {
    // n columns have n - 1 gaps, so one spacing is added to the width: 320 wide with cells of 100
    // and spacing 10 gives 330 / 110 = 3.
    columns = static_cast<int>(std::floor((inner + spacing.x) / std::max(1.0f, cellSize.x + spacing.x)));
  }
  columns = std::max(1, columns);
  // A single short row is centred by its own items.
  const int used = std::min<int>(columns, static_cast<int>(items.size()));
  const float gridWidth = used * cellSize.x + std::max(0, used - 1) * spacing.x;
  const float left = padding.left + (centered ? std::max(0.0f, (inner - gridWidth) / 2) : 0);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const int column = static_cast<int>(i) % columns;
    const int row = static_cast<int>(i) / columns;
    ChildLayout::placeTopLeft(*items[i], left + column * (cellSize.x + spacing.x),
                              padding.top + row * (cellSize.y + spacing.y), cellSize.x, cellSize.y);
  }
  if (fitHeightToContent) {
    // Rounds up: 7 items in 3 columns take 3 rows.
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    const float content = rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
    ChildLayout::setHeightKeepingTop(*own, padding.top + content + padding.bottom);
  }
}

}  // namespace zv
