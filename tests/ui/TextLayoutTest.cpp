/*
 * Turns marked-up text into styled spans, breaks those spans into lines of a given width and lets
 * a label look for a font size that fits its rectangle, checking each stage. The parsing tests
 * compare spans, mostly flattened into one string. The layout tests pass parsed spans on together
 * with made-up font metrics, so expected widths and heights can be worked out by hand and depend
 * on no real font.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Object.h"
#include "engine/World.h"
#include "ui/Text.h"
#include "ui/TextLayout.h"

namespace zv {
namespace {

// Every byte half the size wide; lines 1.25 times the size; ascent the size.
class FixedMetrics : public TextMetrics {
 public:
  // Counts bytes, not characters: "è" takes two, so "è mobile" is 9 bytes and 180 wide at size 40.
  int width(std::string_view utf8, int size, FontStyle) override { return static_cast<int>(utf8.size()) * size / 2; }
  int ascent(int size, FontStyle) override { return size; }
  // Multiplied before dividing, so size 40 gives exactly 50 and size 80 gives 100.
  int lineHeight(int size, FontStyle) override { return size * 5 / 4; }
};

const TextStyle base{40, FontStyle::Regular, Color::rgb(40, 40, 40)};

// Writes a text span as [size:text] and a line break as |, so a whole parse is compared at once.
// Font and colour do not show here and need checks of their own.
std::string joined(const std::vector<TextSpan>& spans) {
  std::string out;
  for (const auto& s : spans) out += s.newline ? "|" : "[" + std::to_string(s.style.size) + ":" + s.text + "]";
  return out;
}

TEST(TextLayoutTest, SizeMarkupAndLineBreaks) {
  const auto spans = TextLayout::parse("<size=80>Pugnale\n<size=60>Trovato nel vicolo", base, true);
  EXPECT_EQ(joined(spans), "[80:Pugnale]|[60:Trovato nel vicolo]");
}

TEST(TextLayoutTest, MarkupCases) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // A tag that cannot be read, an unknown one and a bare "<" stay in the text, while a closing tag
  // with nothing to close disappears. A bare "<" does not keep a later tag from working, and \r\n
  // makes one break.
  const Case cases[] = {
      {"<size=60>a</size>b", "[60:a][40:b]"},
      {"<size=60px>a", "[60:a]"},
      {"a<br>b", "[40:a]|[40:b]"},
      {"<size=abc>x", "[40:<size=abc>x]"},
      {"2 < 3 e 4 > 1", "[40:2 < 3 e 4 > 1]"},
      {"tre < quattro", "[40:tre < quattro]"},
      {"2 < 3 <size=60>x", "[40:2 < 3 ][60:x]"},
      {"<unknown>x</unknown>", "[40:<unknown>x</unknown>]"},
      {"</size></color>ok", "[40:ok]"},
      {"Città è già\r\nlì", "[40:Città è già]|[40:lì]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(joined(TextLayout::parse(c.text, base, true)), c.expected);
  }
}

TEST(TextLayoutTest, StyleAndColourTags) {
  // The tags overlap on purpose: </b> ends bold while italic is still open, so "c" is italic
  // alone. The last two colour digits are the alpha, 80 being 128 of 255.
  const auto spans = TextLayout::parse("<b>a<i>b</b>c</i><color=#FF000080>d</color>e", base, true);
  ASSERT_EQ(spans.size(), 5u);
  EXPECT_EQ(spans[0].style.font, FontStyle::Bold);
  EXPECT_EQ(spans[1].style.font, FontStyle::BoldItalic);
  EXPECT_EQ(spans[2].style.font, FontStyle::Italic);
  EXPECT_EQ(spans[3].style.color, Color::rgb(255, 0, 0, 128 / 255.0f));
  EXPECT_EQ(spans[4].style.color, base.color);
}

TEST(TextLayoutTest, MarkupStartsFromTheLabelsOwnStyle) {
  const TextStyle bold{40, FontStyle::Bold, base.color};
  // </b> without a <b> takes away the bold the label itself came with, so "c" ends up regular.
  const auto spans = TextLayout::parse("a<i>b</i></b>c", bold, true);
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(spans[0].style.font, FontStyle::Bold);
  EXPECT_EQ(spans[1].style.font, FontStyle::BoldItalic);
  EXPECT_EQ(spans[2].style.font, FontStyle::Regular);
}

TEST(TextLayoutTest, PlainTextKeepsTheMarkupAsWritten) {
  EXPECT_EQ(joined(TextLayout::parse("<size=60>a", base, false)), "[40:<size=60>a]");
}

TEST(TextLayoutTest, WrapsAtSpacesWithinTheWidth) {
  FixedMetrics metrics;
  // 20 pixels a byte at size 40: "la donna" is 160 wide.
  const auto block = TextLayout::layout(TextLayout::parse("la donna è mobile", base, false), metrics, 200);
  // Adding " è" would make 11 bytes, 220 wide and past 200, so the line breaks there. The space at
  // the break belongs to neither line, which leaves 8 bytes, 160.
  ASSERT_EQ(block.lines.size(), 2u);
  EXPECT_EQ(block.lines[0].runs[0].text, "la donna");
  EXPECT_EQ(block.lines[1].runs[0].text, "è mobile");
  EXPECT_FLOAT_EQ(block.lines[0].width, 160);
  EXPECT_FLOAT_EQ(block.height, 100);
  EXPECT_LE(block.width, 200);
}

TEST(TextLayoutTest, AWordWiderThanTheLineStandsAlone) {
  FixedMetrics metrics;
  const auto block = TextLayout::layout(TextLayout::parse("a lunghissimaparola b", base, false), metrics, 100);
  // The long word has 17 bytes and is 340 wide against a limit of 100; it is neither split nor
  // joined by its neighbours.
  ASSERT_EQ(block.lines.size(), 3u);
  EXPECT_EQ(block.lines[1].runs[0].text, "lunghissimaparola");
}

TEST(TextLayoutTest, AWordWhoseStyleChangesMidwayWrapsWhole) {
  FixedMetrics metrics;
  // "aa bb" is 100 wide; "bbcc" is one word and must not break between its halves.
  const auto block = TextLayout::layout(TextLayout::parse("aa <b>bb</b>cc", base, true), metrics, 110);
  ASSERT_EQ(block.lines.size(), 2u);
  ASSERT_EQ(block.lines[0].runs.size(), 1u);
  EXPECT_EQ(block.lines[0].runs[0].text, "aa");
  ASSERT_EQ(block.lines[1].runs.size(), 2u);
  EXPECT_EQ(block.lines[1].runs[0].text, "bb");
  EXPECT_EQ(block.lines[1].runs[0].style.font, FontStyle::Bold);
  EXPECT_EQ(block.lines[1].runs[1].text, "cc");
  // The second run starts where the first ends: 2 bytes at 20 each.
  EXPECT_FLOAT_EQ(block.lines[1].runs[1].x, 40);
  EXPECT_FLOAT_EQ(block.lines[1].width, 80);
}

TEST(TextLayoutTest, MixedSizesShareABaselineAndEmptyLinesKeepTheirHeight) {
  FixedMetrics metrics;
  // A width of 0 means no wrapping: "A" (40) and "b" (20) stay on one line.
  const auto block = TextLayout::layout(TextLayout::parse("<size=80>A</size>b\n\nc", base, true), metrics, 0);
  ASSERT_EQ(block.lines.size(), 3u);
  EXPECT_FLOAT_EQ(block.lines[0].height, 100);  // the larger size decides
  EXPECT_FLOAT_EQ(block.lines[0].ascent, 80);
  EXPECT_FLOAT_EQ(block.lines[0].runs[1].x, 40);
  EXPECT_FLOAT_EQ(block.lines[1].height, 50);
  // 100 for the mixed line, 50 for the empty one and 50 for "c".
  EXPECT_FLOAT_EQ(block.height, 200);
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// A label asked to fit shrinks its text until it fits its rectangle, never below its least size;
// without a least size it keeps its size and overflows, as before.
TEST(TextFitTest, ALabelAskedToFitShrinksToItsRectangle) {
  World world;
  World::ConstructionScope scope(world);
  Text& label = world.createObject("Label").addComponent<Text>();
  FixedMetrics metrics;
  label.text = "una riga lunga di parole che a quaranta non sta in due righe";  // 61 bytes
  label.fontSize = 40;
  EXPECT_EQ(label.fittedSize(metrics, 400, 100), 40) << "no least size: no shrinking";
  label.minFontSize = 10;
  EXPECT_EQ(label.fittedSize(metrics, 2000, 100), 40) << "it fits: its own size";
  // At size 40 a line holds 20 bytes, so the text needs four lines of 50, twice the height
  // allowed.
  const int size = label.fittedSize(metrics, 400, 100);
  EXPECT_LT(size, 40);
  EXPECT_GE(size, 10);
  const TextBlock fitted = TextLayout::layout(TextLayout::parse(label.text, {size, FontStyle::Regular, {}}, false),
                                              metrics, 400);
  EXPECT_LE(fitted.height, 100);
  // One word wider than the rectangle shrinks too.
  label.text = "Connessioneeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee";
  // The height of 1000 leaves ample room for one line, so the width alone forces the smaller size.
  EXPECT_LE(TextLayout::layout(TextLayout::parse(label.text, {label.fittedSize(metrics, 400, 1000), FontStyle::Regular,
                                                              {}},
                                                 false),
                               metrics, 400)
                .width,
            400);
  // Even at size 10 this is 25000 wide, so no permitted size fits and the search has to stop at
  // the least one.
  label.text = std::string(5000, 'x');
  EXPECT_EQ(label.fittedSize(metrics, 400, 100), 10) << "never below the least size";
}

}  // namespace
}  // namespace zv
