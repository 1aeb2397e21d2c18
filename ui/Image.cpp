/*
 * Draws one rectangle, first fitted to the picture, then cut for the fill together with its
 * texture coordinates, so a partial fill crops the picture rather than squeezing it.
 */
#include "ui/Image.h"

#include <algorithm>

#include "platform/sdl/Texture.h"
#include "ui/DrawContext.h"

namespace zv {
namespace {

// Shrinks one side and centres it: a square picture in a 200 x 100 rectangle becomes 100 x 100,
// moved 50 right.
Rect fitted(const Rect& r, const Texture& picture) {
  const float aspect = static_cast<float>(picture.width()) / static_cast<float>(picture.height());
  if (r.width / r.height > aspect) {
    const float w = r.height * aspect;
    return {r.x + (r.width - w) / 2, r.y, w, r.height};
  }
  const float h = r.width / aspect;
  return {r.x, r.y + (r.height - h) / 2, r.width, h};
}

}  // namespace

void Image::draw(const DrawContext& context) const {
  Rect r = context.rect;
  if (r.width <= 0 || r.height <= 0) return;
  if (preserveAspect && sprite) r = fitted(r, *sprite);
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // v grows downwards in the picture
  if (type == Type::Filled) {
    const float fill = std::clamp(fillAmount, 0.0f, 1.0f);
    if (fill <= 0.0f) return;
    const bool fromStart = fillOrigin == FillOrigin::Start;
    if (fillMethod == FillMethod::Horizontal) {
      const float w = r.width * fill;
      if (fromStart) {
        u1 = fill;
      } else {
        r.x += r.width - w;
        u0 = 1 - fill;
      }
      r.width = w;
    } else {
      const float h = r.height * fill;
      if (fromStart) {
        // Start is the bottom, where v is 1: a fill of 0.25 shows v from 0.75 to 1.
        v0 = 1 - fill;
      } else {
        r.y += r.height - h;
        v1 = fill;
      }
      r.height = h;
    }
  }
  context.drawRect(r, drawColor(), sprite, u0, v0, u1, v1);
}

}  // namespace zv
