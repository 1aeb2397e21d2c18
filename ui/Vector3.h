/*
 * Three floats with component-wise sums, differences and scaling by a number, each returning a new
 * value; comparison is exact.
 */
#pragma once

namespace zv {

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  friend constexpr bool operator==(const Vector3&, const Vector3&) = default;
};

}  // namespace zv
