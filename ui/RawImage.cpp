#include "ui/RawImage.h"

#include "ui/DrawContext.h"

namespace zv {

void RawImage::draw(const DrawContext& context) const {
  const Rect r = context.rect;
  if (r.width <= 0 || r.height <= 0) return;
  // Pictures store rows top-down, so the top edge is 1 - (y + height).
  context.drawRect(r, drawColor(), texture, uvRect.x, 1 - uvRect.yMax(), uvRect.xMax(), 1 - uvRect.y);
}

}  // namespace zv
