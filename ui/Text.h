#pragma once
#include <memory>
#include <string>

#include "engine/FontStyle.h"
#include "ui/Graphic.h"
#include "ui/TextLayout.h"

namespace zv {

class Texture;

// A text label in its rectangle: UTF-8, line breaks, wrapping at the rectangle's width, aligned in
// both directions. With richText set it reads the markup of TextLayout ("<size=60>").
// Text overflows the rectangle downwards rather than being cut.
class Text : public Graphic {
 public:
  enum class Align { Start, Center, End };  // left/top, centre, right/bottom

  Text();

  std::string text;
  int fontSize = 40;
  FontStyle fontStyle = FontStyle::Regular;
  bool richText = false;
  bool wrap = true;
  float lineSpacing = 1.0f;
  Align horizontal = Align::Start;
  Align vertical = Align::Start;
  // Above 0: text too big for its rectangle is drawn smaller, down to this size, to fit it.
  int minFontSize = 0;

  void draw(const DrawContext& context) const override;
  // The size the text is drawn at in a rectangle of that size: fontSize, or smaller to fit it.
  int fittedSize(TextMetrics& metrics, float maxWidth, float maxHeight) const;

 private:
  TextBlock layoutAt(int size, TextMetrics& metrics, float maxWidth) const;
  std::string cacheKey(float maxWidth, float maxHeight) const;

  mutable std::shared_ptr<Texture> rendered_;
  mutable std::string renderedKey_;
};

// The rich-text label: a Text that reads markup.
class RichTextLabel : public Text {
 public:
  RichTextLabel() { richText = true; }
};

}  // namespace zv
