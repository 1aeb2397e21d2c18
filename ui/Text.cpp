/*
 * Draws a label by laying its text out, painting the lines into a single texture and placing that
 * texture in the label's rectangle. A draw first builds a key from the layout inputs and reuses
 * the stored texture while the key matches. Otherwise it picks a font size, lays the text out at
 * that size and renders the block again. Alpha and tint are applied when the texture is drawn, so
 * fading a label does not render its glyphs again.
 */
#include "ui/Text.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/sdl/FontLibrary.h"
#include "platform/sdl/Texture.h"
#include "ui/DrawContext.h"
#include "ui/TextLayout.h"

namespace zv {
namespace {

class FontMetrics : public TextMetrics {
 public:
  explicit FontMetrics(FontLibrary& fonts) : fonts_(fonts) {}
  int width(std::string_view utf8, int size, FontStyle style) override { return fonts_.measure(utf8, size, style); }
  int ascent(int size, FontStyle style) override { return fonts_.ascent(size, style); }
  int lineHeight(int size, FontStyle style) override { return fonts_.lineHeight(size, style); }

 private:
  FontLibrary& fonts_;
};

// Negative room, when the text is larger than the rectangle, gives a negative offset: with room
// -20, Center starts 10 before the edge and overflows both sides equally.
float alignedOffset(Text::Align align, float room) {
  switch (align) {
    case Text::Align::Center: return room / 2;
    case Text::Align::End: return room;
    case Text::Align::Start: break;
  }
  return 0;
}

// The whole block drawn once into a picture; redrawn only when the text or its look changes.
std::shared_ptr<Texture> renderBlock(const TextBlock& block, FontLibrary& fonts, Text::Align align) {
  const int w = static_cast<int>(std::ceil(block.width));
  const int h = static_cast<int>(std::ceil(block.height));
  auto picture = Texture::fromPixels(std::max(w, 1), std::max(h, 1));
  float top = 0;
  for (const auto& line : block.lines) {
    const float lineX = alignedOffset(align, block.width - line.width);
    for (const auto& run : line.runs) {
      SDL_Surface* glyphs = fonts.render(run.text, run.style.size, run.style.font, run.style.color);
      if (!glyphs) continue;
      // Copies the glyph pixels with their alpha as they are, instead of blending them into the
      // picture.
      SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
      const float baseline = top + line.ascent;
      // Runs of different sizes share a baseline: in a line with ascent 40, a run with ascent 25
      // starts 15 pixels below the line's top.
      SDL_Rect at{static_cast<int>(std::lround(lineX + run.x)),
                  static_cast<int>(std::lround(baseline - fonts.ascent(run.style.size, run.style.font))), glyphs->w,
                  glyphs->h};
      SDL_BlitSurface(glyphs, nullptr, picture->surface(), &at);
      SDL_FreeSurface(glyphs);
    }
    top += line.height;
  }
  picture->markChanged();
  return picture;
}

}  // namespace

Text::Text() {
  color = Color::rgb(40, 40, 40);
  raycastTarget = false;
}

std::string Text::cacheKey(float maxWidth, float maxHeight) const {
  // A new field that affects layout or glyphs must be added here, or the old picture stays on
  // screen. Alpha is left out because layoutAt forces it to 1.
  return std::to_string(minFontSize) + '/' + std::to_string(maxHeight) + '/' + text + '\x1f' + std::to_string(fontSize) + '/' + std::to_string(static_cast<int>(fontStyle)) + '/' +
         std::to_string(richText) + '/' + std::to_string(maxWidth) + '/' + std::to_string(lineSpacing) + '/' +
         std::to_string(static_cast<int>(horizontal)) + '/' + std::to_string(color.r) + ',' +
         std::to_string(color.g) + ',' + std::to_string(color.b);
}

TextBlock Text::layoutAt(int size, TextMetrics& metrics, float maxWidth) const {
  const TextStyle base{size, fontStyle, color.withAlpha(1)};
  return TextLayout::layout(TextLayout::parse(text, base, richText), metrics, maxWidth, lineSpacing);
}

int Text::fittedSize(TextMetrics& metrics, float maxWidth, float maxHeight) const {
  int size = fontSize;
  if (minFontSize <= 0) return size;
  while (size > minFontSize) {
    const TextBlock block = layoutAt(size, metrics, maxWidth);
    const bool fits = (maxHeight <= 0 || block.height <= maxHeight) && (maxWidth <= 0 || block.width <= maxWidth);
    if (fits) break;
    // Integer steps such as 40, 36, 32, 28, stopping at minFontSize even if the text still does
    // not fit there.
    size = std::max(minFontSize, size * 9 / 10);
  }
  return size;
}

void Text::draw(const DrawContext& context) const {
  if (text.empty() || !context.fonts.available()) return;
  const Rect r = context.rect;
  const float maxWidth = wrap && r.width > 0 ? r.width : 0;
  // Zero when shrinking is off, so a change of height alone keeps the cached picture.
  const float maxHeight = minFontSize > 0 ? r.height : 0;
  const std::string key = cacheKey(maxWidth, maxHeight);
  if (!rendered_ || key != renderedKey_) {
    FontMetrics metrics(context.fonts);
    const TextBlock block = layoutAt(fittedSize(metrics, maxWidth, maxHeight), metrics, maxWidth);
    rendered_ = renderBlock(block, context.fonts, horizontal);
    renderedKey_ = key;
  }
  const float w = static_cast<float>(rendered_->width());
  const float h = static_cast<float>(rendered_->height());
  const float x = r.x + alignedOffset(horizontal, r.width - w);
  const float y = r.yMax() - h - alignedOffset(vertical, r.height - h);
  // White, because the glyphs already carry their colours.
  context.drawRect({x, y, w, h}, Color{1, 1, 1, color.a} * tint, rendered_);
}

}  // namespace zv
