#pragma once
#include <string_view>

#include "engine/FontStyle.h"

namespace zv {

// How big text is, in pixels; the font library in a program, a fixed-width stand-in in tests.
class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  virtual int width(std::string_view utf8, int size, FontStyle style) = 0;
  virtual int ascent(int size, FontStyle style) = 0;
  virtual int lineHeight(int size, FontStyle style) = 0;
};

}  // namespace zv
