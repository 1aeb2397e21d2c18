#pragma once
#include <memory>

#include "ui/Graphic.h"
#include "ui/Rect.h"

namespace zv {

class Texture;

// A texture shown through a window of texture coordinates (0..1, y upwards): uvRect {1, 0, -1, 1}
// shows the picture mirrored left to right, a negative height flips it upside down.
class RawImage : public Graphic {
 public:
  std::shared_ptr<Texture> texture;
  Rect uvRect{0, 0, 1, 1};

  void draw(const DrawContext& context) const override;
};

}  // namespace zv
