#pragma once
#include "engine/Color.h"

namespace zv {

// One corner of a drawn triangle: position in logical pixels (y grows downwards), colour that
// multiplies the texture, and texture coordinates (0..1 across the picture).
struct CanvasVertex {
  float x = 0.0f;
  float y = 0.0f;
  Color color;
  float u = 0.0f;
  float v = 0.0f;
};

}  // namespace zv
