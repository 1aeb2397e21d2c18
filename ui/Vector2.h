/*
 * A pair of floats whose operators return new values and also work in constant expressions;
 * equality is exact, with no tolerance for rounding.
 */
#pragma once

namespace zv {

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  // Component-wise product.
  constexpr Vector2 scale(Vector2 o) const { return {x * o.x, y * o.y}; }
  friend constexpr bool operator==(const Vector2&, const Vector2&) = default;
};

}  // namespace zv
