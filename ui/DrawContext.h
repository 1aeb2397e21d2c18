#pragma once
#include <array>
#include <memory>

#include "platform/sdl/CanvasVertex.h"
#include "ui/Affine2.h"
#include "ui/Rect.h"

namespace zv {

class FontLibrary;
class SdlCanvas;
class Texture;

// What a graphic needs to draw itself: the target, the fonts, and where its own space lands on the
// target (canvas space to target pixels, y flipped, already folded in).
struct DrawContext {
  SdlCanvas& canvas;
  FontLibrary& fonts;
  Affine2 localToTarget;
  Rect rect;           // the graphic's rectangle in its own space
  float alpha = 1.0f;  // fade groups above, multiplied

  // A rectangle of own space with texture coordinates (u0,v0) at its top-left and (u1,v1) at its
  // bottom-right.
  void drawRect(const Rect& r, Color color, const std::shared_ptr<Texture>& texture, float u0 = 0, float v0 = 0,
                float u1 = 1, float v1 = 1) const;
};

}  // namespace zv
