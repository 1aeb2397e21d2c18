/*
 * Turns a rectangle in a graphic's own space into a textured quad on the target, with the fade
 * applied to its colour.
 */
#include "ui/DrawContext.h"

#include "platform/sdl/SdlCanvas.h"

namespace zv {

void DrawContext::drawRect(const Rect& r, Color color, const std::shared_ptr<Texture>& texture, float u0, float v0,
                           float u1, float v1) const {
  if (r.width == 0 || r.height == 0) return;
  const Color c = color.withAlpha(color.a * alpha);
  if (c.a <= 0.0f) return;
  auto corner = [&](float x, float y, float u, float v) {
    const Vector2 p = localToTarget.apply({x, y});
    return CanvasVertex{p.x, p.y, c, u, v};
  };
  // Own space has y pointing up, so yMax is the top edge and takes v0.
  canvas.drawQuad({corner(r.x, r.yMax(), u0, v0), corner(r.xMax(), r.yMax(), u1, v0),
                   corner(r.xMax(), r.y, u1, v1), corner(r.x, r.y, u0, v1)},
                  texture);
}

}  // namespace zv
