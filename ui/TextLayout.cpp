/*
 * Turns a label's string into positioned runs of text in two steps. parse reads the markup,
 * keeping the styles in force in a MarkupState, and yields spans of one style each, with line
 * breaks as spans of their own. layout cuts the spans into words and spaces and feeds them to a
 * LineBuilder, which measures them and decides where lines end. Finally the line spacing is
 * applied and the lines are summed up into the block's size.
 */
#include "ui/TextLayout.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace zv {
namespace {

std::optional<Color> parseColor(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  static const std::pair<std::string_view, Color> named[] = {
      {"white", Color::rgb(255, 255, 255)}, {"black", Color::rgb(0, 0, 0)},   {"red", Color::rgb(255, 0, 0)},
      {"green", Color::rgb(0, 160, 0)},     {"blue", Color::rgb(0, 0, 255)},  {"yellow", Color::rgb(255, 235, 4)},
      {"grey", Color::rgb(128, 128, 128)},  {"orange", Color::rgb(255, 128, 0)}};
  for (const auto& [name, color] : named) {
    if (value == name) return color;
  }
  // Besides the names, only # with six or eight hex digits passes; the parse must also consume
  // every digit, so "#12G456" is refused.
  if (value.empty() || value.front() != '#' || (value.size() != 7 && value.size() != 9)) return std::nullopt;
  unsigned int bits = 0;
  auto [end, error] = std::from_chars(value.data() + 1, value.data() + value.size(), bits, 16);
  if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  // Six digits get an opaque alpha appended: FF8000 becomes FF8000FF, read as 255, 128, 0 and
  // alpha 1.
  if (value.size() == 7) bits = (bits << 8) | 0xFF;
  return Color::rgb((bits >> 24) & 0xFF, (bits >> 16) & 0xFF, (bits >> 8) & 0xFF, (bits & 0xFF) / 255.0f);
}

// Accepts whole numbers from 1 to 1000: "60" and "60px" both give 60, while "0", "1001" and "60em"
// give none.
std::optional<int> parseSize(std::string_view value) {
  if (value.ends_with("px")) value.remove_suffix(2);
  int size = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
  if (error != std::errc() || end != value.data() + value.size() || size <= 0 || size > 1000) return std::nullopt;
  return size;
}

FontStyle fontOf(int bold, int italic) {
  if (bold > 0 && italic > 0) return FontStyle::BoldItalic;
  if (bold > 0) return FontStyle::Bold;
  if (italic > 0) return FontStyle::Italic;
  return FontStyle::Regular;
}

// The markup state while reading a string.
class MarkupState {
 public:
  // The label's own style is where the markup starts from: a bold label stays bold.
  explicit MarkupState(const TextStyle& base)
      : sizes_{base.size},
        colors_{base.color},
        bold_(base.font == FontStyle::Bold || base.font == FontStyle::BoldItalic ? 1 : 0),
        italic_(base.font == FontStyle::Italic || base.font == FontStyle::BoldItalic ? 1 : 0) {}

  TextStyle current() const { return {sizes_.back(), fontOf(bold_, italic_), colors_.back()}; }

  // True when tag (without brackets) is markup and has been applied.
  bool apply(std::string_view tag) {
    if (tag == "b" || tag == "/b") {
      // Counts nesting, so "<b><b>x</b>y</b>" keeps y bold. Stopping at zero means a stray closing
      // tag cannot cancel a later opening one.
      bold_ = std::max(0, bold_ + (tag == "b" ? 1 : -1));
      return true;
    }
    if (tag == "i" || tag == "/i") {
      italic_ = std::max(0, italic_ + (tag == "i" ? 1 : -1));
      return true;
    }
    if (tag == "/size" || tag == "/color") {
      if (tag == "/size") pop(sizes_);
      else pop(colors_);
      return true;
    }
    if (tag.starts_with("size=")) {
      auto size = parseSize(tag.substr(5));
      // A refused value leaves the stack alone and returns false, which makes parse show the tag
      // as text.
      if (size) sizes_.push_back(*size);
      return size.has_value();
    }
    if (tag.starts_with("color=")) {
      auto color = parseColor(tag.substr(6));
      if (color) colors_.push_back(*color);
      return color.has_value();
    }
    return false;
  }

 private:
  template <class T>
  static void pop(std::vector<T>& stack) {
    // The base entry stays, so current() can always read back() even after surplus closing tags.
    if (stack.size() > 1) stack.pop_back();
  }

  std::vector<int> sizes_;
  std::vector<Color> colors_;
  int bold_ = 0;
  int italic_ = 0;
};

// Extends the last span while the style is the same, so text arriving in several calls still ends
// up in one span. "a\r\nb" gives "a", a newline span and "b", because the carriage return is
// dropped.
void addText(std::vector<TextSpan>& spans, std::string_view text, const TextStyle& style) {
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      spans.push_back({"", style, true});
      continue;
    }
    if (spans.empty() || spans.back().newline || !(spans.back().style == style)) spans.push_back({"", style, false});
    spans.back().text += c;
  }
}

// Words and the spaces between them, kept apart so lines can break at spaces.
std::vector<std::string_view> tokens(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 1; i <= text.size(); ++i) {
    // A token ends where space turns to non-space or back: "ab  cd" gives "ab", two spaces, "cd".
    // Tokens are never empty, which LineBuilder::add relies on when it reads front().
    if (i == text.size() || (text[i] == ' ') != (text[start] == ' ')) {
      out.push_back(text.substr(start, i - start));
      start = i;
    }
  }
  return out;
}

// Fills lines from left to right. Non-space tokens gather in word_ until a space or finish() shows
// the word is complete; only then does placeWord choose its line. The pieces are views into the
// caller's spans, which must outlive the pending word.
class LineBuilder {
 public:
  LineBuilder(TextMetrics& metrics, float maxWidth) : metrics_(metrics), maxWidth_(maxWidth) {}

  // A word may come in pieces of different styles ("<b>Rigo</b>letto"); it is kept until it is
  // whole, so a line never breaks inside it.
  void add(std::string_view token, const TextStyle& style) {
    const float w = static_cast<float>(metrics_.width(token, style.size, style.font));
    if (token.front() != ' ') {
      word_.push_back({token, style, w});
      wordWidth_ += w;
      return;
    }
    placeWord();
    if (line_.runs.empty()) return;  // no leading spaces on a wrapped line
    append(token, style, w);
  }

  void finish(const TextStyle& style) {
    placeWord();
    finishLine(style);
  }

  std::vector<TextLine> take() { return std::move(lines_); }

 private:
  struct Piece {
    std::string_view text;
    TextStyle style;
    float width;
  };

  void placeWord() {
    if (word_.empty()) return;
    // With a limit of 50 and 10 per character, "aaa bbb" has x_ at 40 after the space; 40 + 30
    // exceeds 50, so bbb starts a new line. Without a word on the line there is no break, so an
    // overlong word does not leave an empty line before it.
    if (maxWidth_ > 0 && x_ + wordWidth_ > maxWidth_ && hasWord_) finishLine(word_.front().style);
    for (const auto& piece : word_) append(piece.text, piece.style, piece.width);
    hasWord_ = true;
    // Taken only after a word, so trailing spaces, which advance x_ as well, never count towards
    // the width used for alignment.
    line_.width = x_;
    word_.clear();
    wordWidth_ = 0;
  }

  void append(std::string_view token, const TextStyle& style, float w) {
    if (!line_.runs.empty() && line_.runs.back().style == style) {
      line_.runs.back().text += token;
      line_.runs.back().width += w;
    } else {
      line_.runs.push_back({std::string(token), style, x_, w});
    }
    x_ += w;
    grow(style);
  }

  void finishLine(const TextStyle& style) {
    // A line without text still takes the height of the given style, so blank lines keep their
    // room.
    if (line_.height == 0) grow(style);
    while (!line_.runs.empty() && line_.runs.back().text.find_first_not_of(' ') == std::string::npos) {
      line_.runs.pop_back();
    }
    if (!line_.runs.empty()) {
      // Spaces where the line broke take no room.
      TextRun& last = line_.runs.back();
      last.text.erase(last.text.find_last_not_of(' ') + 1);
      last.width = static_cast<float>(metrics_.width(last.text, last.style.size, last.style.font));
    }
    lines_.push_back(std::move(line_));
    line_ = TextLine{};
    x_ = 0;
    hasWord_ = false;
  }

  // The tallest style on the line sets its height and baseline, whichever order the runs come in.
  void grow(const TextStyle& style) {
    line_.height = std::max(line_.height, static_cast<float>(metrics_.lineHeight(style.size, style.font)));
    line_.ascent = std::max(line_.ascent, static_cast<float>(metrics_.ascent(style.size, style.font)));
  }

  TextMetrics& metrics_;
  float maxWidth_;
  TextLine line_;
  std::vector<TextLine> lines_;
  float x_ = 0;
  bool hasWord_ = false;
  std::vector<Piece> word_;
  float wordWidth_ = 0;
};

}  // namespace

std::vector<TextSpan> TextLayout::parse(std::string_view text, const TextStyle& base, bool richText) {
  std::vector<TextSpan> spans;
  if (!richText) {
    addText(spans, text, base);
    return spans;
  }
  MarkupState state(base);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('<', at);
    const std::size_t close = open == std::string_view::npos ? open : text.find('>', open);
    // Without a complete pair of brackets ahead, the rest of the string is plain text.
    if (close == std::string_view::npos) {
      addText(spans, text.substr(at), state.current());
      break;
    }
    // "a < b <size=60>": the first bracket is plain text and the tag still counts.
    if (const std::size_t inner = text.find('<', open + 1); inner < close) {
      addText(spans, text.substr(at, inner - at), state.current());
      at = inner;
      continue;
    }
    addText(spans, text.substr(at, open - at), state.current());
    const std::string_view tag = text.substr(open + 1, close - open - 1);
    if (tag == "br") {
      addText(spans, "\n", state.current());
    } else if (!state.apply(tag)) {
      addText(spans, text.substr(open, close - open + 1), state.current());
    }
    at = close + 1;
  }
  return spans;
}

TextBlock TextLayout::layout(const std::vector<TextSpan>& spans, TextMetrics& metrics, float maxWidth,
                             float lineSpacing) {
  LineBuilder builder(metrics, maxWidth);
  TextStyle last = spans.empty() ? TextStyle{} : spans.front().style;
  for (const auto& span : spans) {
    last = span.style;
    if (span.newline) {
      builder.finish(span.style);
      continue;
    }
    for (auto token : tokens(span.text)) builder.add(token, span.style);
  }
  // Closes the last line, which no newline span ends. Text ending in a newline therefore gets a
  // blank line at the bottom, and no spans at all give one blank line.
  builder.finish(last);
  TextBlock block;
  block.lines = builder.take();
  for (auto& line : block.lines) {
    // Spacing scales the height but not the ascent: a height of 48 at 1.5 becomes 72, with the
    // extra 24 below the text.
    line.height *= lineSpacing;
    block.width = std::max(block.width, line.width);
    block.height += line.height;
  }
  return block;
}

}  // namespace zv
