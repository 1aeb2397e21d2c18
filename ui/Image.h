#pragma once
#include <memory>

#include "ui/Graphic.h"

namespace zv {

class Texture;

// A picture (or, without one, a plain colour) filling its rectangle. A Filled image shows only
// fillAmount (0..1) of itself, from fillOrigin: the usual way to draw a bar.
class Image : public Graphic {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical };
  enum class FillOrigin { Start, End };  // Start: left or bottom

  std::shared_ptr<Texture> sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  FillOrigin fillOrigin = FillOrigin::Start;
  float fillAmount = 1.0f;
  // Keeps the picture's proportions, centred in the rectangle.
  bool preserveAspect = false;

  void draw(const DrawContext& context) const override;
};

}  // namespace zv
