/*
 * A plain value type for rectangles held as corner and size, with far edges and centre computed on
 * demand.
 */
#pragma once
#include "ui/Vector2.h"

namespace zv {

// An axis-aligned rectangle, y growing upwards.
struct Rect {
  float x = 0.0f;  // left
  float y = 0.0f;  // bottom
  float width = 0.0f;
  float height = 0.0f;

  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vector2 min() const { return {x, y}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
  // Edges count as inside, so a zero-size rectangle still contains its corner; a negative size
  // contains nothing.
  constexpr bool contains(Vector2 p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace zv
