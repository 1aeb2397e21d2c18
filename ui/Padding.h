/*
 * Margins a layout group keeps free inside its rectangle's edges.
 */
#pragma once

namespace zv {

struct Padding {
  float left = 0;
  float right = 0;
  float top = 0;
  float bottom = 0;
};

}  // namespace zv
