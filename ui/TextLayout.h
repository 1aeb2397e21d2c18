#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/FontStyle.h"
#include "ui/TextMetrics.h"

namespace zv {

struct TextStyle {
  int size = 40;
  FontStyle font = FontStyle::Regular;
  Color color;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// A piece of text in one style; `newline` pieces carry no text and end a line.
struct TextSpan {
  std::string text;
  TextStyle style;
  bool newline = false;
};

struct TextRun {
  std::string text;
  TextStyle style;
  float x = 0;  // from the line's left edge
  float width = 0;
};

struct TextLine {
  std::vector<TextRun> runs;
  float width = 0;
  float height = 0;
  float ascent = 0;  // baseline distance from the line's top
};

struct TextBlock {
  std::vector<TextLine> lines;
  float width = 0;
  float height = 0;
};

// Rich-text markup and line breaking for labels. Markup understood:
//   <size=N> </size>   pixel size (N may end in "px")
//   <b> </b> <i> </i>  bold, italic
//   <color=#RRGGBB[AA]> <color=name> </color>
//   <br> and "\n"      line breaks
// An opening tag stays in force to the end when never closed; anything else in angle brackets is
// shown as written.
class TextLayout {
 public:
  static std::vector<TextSpan> parse(std::string_view text, const TextStyle& base, bool richText);
  // Breaks lines at spaces so no line is wider than maxWidth (0: no limit); a single word wider
  // than the limit stands alone on its line.
  static TextBlock layout(const std::vector<TextSpan>& spans, TextMetrics& metrics, float maxWidth,
                          float lineSpacing = 1.0f);
};

}  // namespace zv
