/*
 * Builds the gallery scene: titled panels on a 1080 by 1920 canvas, each showing one kind of UI
 * element in several states. A builder wraps the World and places boxes by their top-left corner;
 * coloured rectangles, labels and panels are layered on that one placement step. The world owns
 * the objects, so the builder can go once the scene stands, while listeners on the buttons and
 * slider keep working on components in that world.
 */
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Gallery.h"
#include "engine/World.h"
#include "platform/sdl/Texture.h"
#include "tween/Tweens.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/FadeGroup.h"
#include "ui/GridLayoutGroup.h"
#include "ui/Image.h"
#include "ui/RawImage.h"
#include "ui/RectTransform.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/VerticalLayoutGroup.h"

namespace zv {
namespace {

const Color panelColor = Color::rgb(34, 37, 48);
const Color accent = Color::rgb(232, 190, 92);
const Color ink = Color::rgb(236, 236, 240);
const Color muted = Color::rgb(150, 154, 170);
const Color duca = Color::rgb(70, 130, 220);
const Color rigoletto = Color::rgb(210, 70, 80);

// A picture whose orientation shows: a blue-to-violet ramp, a white arrow pointing right and a
// yellow corner mark at the top left.
std::shared_ptr<Texture> arrowPicture() {
  constexpr int w = 128, h = 64;
  std::vector<std::uint8_t> px(w * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &px[(y * w + x) * 4];
      // Spreads x over 0 to 255: the left column gets t = 0 and the right one, x = 127, gets 255.
      // Red then climbs from 40 to 167 while blue falls from 200 to 137.
      const int t = x * 255 / (w - 1);
      p[0] = static_cast<std::uint8_t>(40 + t / 2);
      p[1] = 60;
      p[2] = static_cast<std::uint8_t>(200 - t / 4);
      p[3] = 255;
      const bool shaft = x >= 24 && x < 80 && y >= 26 && y < 38;
      // Distance from the horizontal middle line, counted from 1 on both sides, so rows 31 and 32
      // both give 1 and the arrow is symmetrical.
      const int dx = x - 80, dy = y < 32 ? 32 - y : y - 31;
      // A triangle narrowing to the right: at dx = 0 it spans the full height of 64 rows, at dx =
      // 31 just the two middle ones.
      const bool head = dx >= 0 && dx < 32 && dy <= 32 - dx;
      const bool mark = x < 16 && y < 16;
      if (shaft || head) p[0] = p[1] = p[2] = 245;
      if (mark) {
        p[0] = 250;
        p[1] = 210;
        p[2] = 40;
      }
    }
  }
  return Texture::fromPixels(w, h, px.data());
}

// Builds in top-left coordinates: x to the right, top downwards, inside a parent.
class GalleryBuilder {
 public:
  explicit GalleryBuilder(World& world) : world_(world) {
    root_ = &world.createObject("Gallery");
    // The same size as the canvases in Gallery.cpp; the positions below are worked out for it.
    root_->addComponent<Canvas>(Vector2{1080, 1920});
  }

  Object& root() { return *root_; }

  Object& box(Object& parent, const std::string& name, float x, float top, float w, float h) {
    Object& o = world_.createObject(name, &parent);
    // The anchor is the parent's top-left corner and y grows upwards, so a top of 170 becomes y =
    // -170.
    o.addComponent<RectTransform>().place({0, 1}, {x, -top}, {w, h});
    auto& rt = *o.getComponent<RectTransform>();
    // With the pivot at the top left, the position given is the box's own corner, whatever its
    // size.
    rt.pivot = {0, 1};
    return o;
  }

  Image& rect(Object& parent, const std::string& name, float x, float top, float w, float h, Color color) {
    auto& image = box(parent, name, x, top, w, h).addComponent<Image>();
    image.color = color;
    return image;
  }

  Text& label(Object& parent, const std::string& text, float x, float top, float w, float h, int size,
              Color color = ink, Text::Align align = Text::Align::Start) {
    auto& label = box(parent, "Label", x, top, w, h).addComponent<RichTextLabel>();
    label.text = text;
    label.fontSize = size;
    label.color = color;
    label.horizontal = align;
    return label;
  }

  // A titled panel; children go inside it.
  Object& section(const std::string& title, float x, float top, float w, float h) {
    Object& panel = rect(*root_, title, x, top, w, h, panelColor).object();
    // The title takes the band from 16 to 60 below the panel's top, so contents start at 72 or
    // lower.
    label(panel, "<b>" + title + "</b>", 24, 16, w - 48, 44, 32, accent);
    return panel;
  }

  void title() {
    label(*root_, "<b>Zevarinte</b>", 40, 36, 1000, 80, 64, ink);
    label(*root_, "galleria degli elementi dell'interfaccia", 40, 110, 1000, 40, 30, muted);
  }

  void fades(float x, float top) {
    Object& s = section("Dissolvenze", x, top, 480, 300);
    const float alphas[] = {1.0f, 0.75f, 0.5f, 0.25f};
    for (int i = 0; i < 4; ++i) {
      // Squares of 96 with gaps of 16 start at 24, 136, 248 and 360; the last ends at 456, leaving
      // the same 24 margin as on the left.
      Object& group = box(s, "Fade", 24 + i * 112, 80, 96, 96);
      group.addComponent<FadeGroup>().alpha = alphas[i];
      rect(group, "Square", 0, 0, 96, 96, rigoletto);
      char text[16];
      std::snprintf(text, sizeof text, "%.2f", alphas[i]);
      label(s, text, 24 + i * 112, 184, 96, 30, 24, muted, Text::Align::Center);
    }
    // Nested groups multiply: 0.5 inside 0.5 shows at 0.25.
    Object& outer = box(s, "Outer", 24, 222, 432, 60);
    outer.addComponent<FadeGroup>().alpha = 0.5f;
    rect(outer, "Band", 0, 0, 432, 60, duca);
    Object& inner = box(outer, "Inner", 216, 0, 216, 60);
    inner.addComponent<FadeGroup>().alpha = 0.5f;
    rect(inner, "Band", 0, 0, 216, 60, ink);
    // A child of outer, not of inner, so it fades by 0.5 once although it lies over the inner
    // band.
    label(outer, "0.5 × 0.5", 228, 14, 200, 34, 26, ink);
  }

  void fills(float x, float top) {
    Object& s = section("Riempimento", x, top, 480, 300);
    const float amounts[] = {0.2f, 0.5f, 0.85f};
    for (int i = 0; i < 3; ++i) {
      const float y = 84 + i * 64;
      rect(s, "Track", 24, y, 290, 40, Color::rgb(56, 60, 76));
      auto& bar = rect(s, "Bar", 24, y, 290, 40, i == 1 ? rigoletto : duca);
      bar.type = Image::Type::Filled;
      bar.fillAmount = amounts[i];
      // Adding 0.5 before the cast rounds to the nearest whole number instead of cutting off, so a
      // float a hair under 85 still reads 85%.
      label(s, std::to_string(static_cast<int>(amounts[i] * 100 + 0.5f)) + "%", 328, y + 2, 84, 40, 28, ink);
    }
    // Vertical, filled from the bottom, caught mid-tween.
    rect(s, "Track", 420, 84, 36, 168, Color::rgb(56, 60, 76));
    auto& column = rect(s, "Column", 420, 84, 36, 168, accent);
    column.type = Image::Type::Filled;
    column.fillMethod = Image::FillMethod::Vertical;
    column.fillAmount = 0;
    // Linear from 0 to 1 over 0.7 s, so the 0.35 s that the offscreen render runs leaves the
    // column about half full. In the window it fills up and stays full.
    Tweens::fillAmount(column, 1.0f, 0.7f).setEase(Ease::Linear);
  }

  void rawImages(float x, float top) {
    Object& s = section("Immagine grezza", x, top, 480, 320);
    auto picture = arrowPicture();
    const struct {
      Rect uv;
      const char* caption;
    } samples[] = {{{0, 0, 1, 1}, "normale"}, {{1, 0, -1, 1}, "speculare"}, {{0, 1, 1, -1}, "capovolta"}};
    for (int i = 0; i < 3; ++i) {
      // The rows are 256 by 64 for a 128 by 64 picture, so it is stretched to twice its width. The
      // three share one texture.
      auto& raw = box(s, "Raw", 24, 76 + i * 80, 256, 64).addComponent<RawImage>();
      raw.texture = picture;
      raw.uvRect = samples[i].uv;
      label(s, samples[i].caption, 300, 90 + i * 80, 170, 40, 28, ink);
    }
  }

  void transforms(float x, float top) {
    Object& s = section("Rotazione e scala", x, top, 480, 320);
    struct Sample {
      float angle;
      Vector3 scale;
      const char* caption;
    };
    const Sample samples[] = {{15, {1, 1, 1}, "15°"}, {45, {0.8f, 0.8f, 1}, "45°"}, {0, {0.5f, 0.5f, 1}, "× 0.5"},
                              {-30, {1.4f, 0.6f, 1}, "-30° ×(1.4, 0.6)"}};
    for (int i = 0; i < 4; ++i) {
      // Two columns and two rows: i % 2 picks x = 24 or 252, i / 2 picks y = 76 or 196, so sample
      // 3 sits at (252, 196).
      const float cx = 24 + (i % 2) * 228, cy = 76 + (i / 2) * 120;
      // An unturned square at the same place, so the effect of the rotation or scale can be
      // compared with it.
      rect(s, "Outline", cx + 54, cy + 10, 80, 80, Color::rgb(56, 60, 76));
      auto& image = rect(s, "Turned", cx + 54, cy + 10, 80, 80, i % 2 ? accent : duca);
      auto& rt = *image.object().getComponent<RectTransform>();
      rt.pivot = {0.5f, 0.5f};
      // The position belongs to the pivot, so moving the pivot from the corner to the centre would
      // shift the 80 by 80 square. Half its size, right and down, puts it back over its outline,
      // and it now turns about its middle.
      rt.anchoredPosition = rt.anchoredPosition + Vector2{40, -40};
      rt.localEulerAngles.z = samples[i].angle;
      rt.localScale = samples[i].scale;
      label(s, samples[i].caption, cx, cy + 98, 200, 26, 22, muted, Text::Align::Center);
    }
  }

  void richText(float top) {
    Object& s = section("Testo ricco", 40, top, 1000, 440);
    // Sizes in the tags take the place of the label's own 40. The two hex colours repeat accent
    // (232, 190, 92) and rigoletto (210, 70, 80) and must be changed along with them.
    label(s,
          "<size=80>Il Duca di Mantova</size>\n<size=44>Perché è già così? Città, più, però, caffè.</size>\n"
          "<size=34><i>corsivo</i>, <b>grassetto</b>, <color=#E8BE5C>colore</color> e "
          "<color=#D24650>rosso</color></size>",
          24, 72, 952, 200, 40, ink);
    label(s,
          "<size=30>Un testo lungo va a capo da solo alla larghezza del suo rettangolo: "
          "la donna è mobile qual piuma al vento, muta d'accento e di pensiero.</size>",
          24, 282, 600, 130, 30, muted);
    // The break here is written out, unlike the wrapped text beside it. That one ends at x = 624,
    // and this one runs from 650 to 976.
    label(s, "centrato\nsu due righe", 650, 290, 326, 110, 34, ink, Text::Align::Center);
  }

  void controls(float top) {
    Object& s = section("Pulsanti e cursore", 40, top, 1000, 250);
    button(s, "Vota Duca", 24, 76, duca, true);
    button(s, "Vota Rigoletto", 344, 76, rigoletto, true);
    button(s, "Disattivato", 664, 76, duca, false);

    Object& track = rect(s, "Slider", 24, 180, 800, 24, Color::rgb(56, 60, 76)).object();
    auto& slider = track.addComponent<Slider>();
    auto& fill = rect(track, "Fill", 0, 0, 0, 24, accent);
    // Tied to the track's left edge over its full height, with no width of its own; the slider
    // gets this rectangle below as its fillRect.
    fill.object().getComponent<RectTransform>()->set({0, 0}, {0, 1}, {0, 0}, {0, 0});
    auto& handle = rect(track, "Handle", 0, 0, 0, 0, ink);
    // The offsets make the handle 28 wide and let it stand out 10 above and below the 24 high
    // track, 44 in all.
    handle.object().getComponent<RectTransform>()->set({0, 0}, {0, 1}, {-14, -10}, {14, 10});
    slider.fillRect = fill.object().getComponent<RectTransform>();
    slider.handleRect = handle.object().getComponent<RectTransform>();
    slider.targetGraphic = &handle;
    auto& readout = label(s, "", 850, 172, 130, 40, 30, ink);
    // The label is captured by reference, so it has to live as long as the slider can report
    // changes. The listener goes in before setValue, so the starting 0.35 can already reach the
    // empty readout.
    slider.onValueChanged.add([&readout](float v) { readout.text = std::to_string(static_cast<int>(v * 100 + 0.5f)) + "%"; });
    slider.setValue(0.35f);
  }

  void lists(float top) {
    Object& vs = section("Lista scorrevole", 40, top, 480, 300);
    Object& viewport = box(vs, "Viewport", 24, 72, 432, 204);
    auto& scroll = viewport.addComponent<ScrollView>();
    // Starts with no height; the layout group fits it to the rows, which are likewise created at
    // 0, 0 and left for the group to stack.
    Object& list = box(viewport, "List", 0, 0, 432, 0);
    auto& column = list.addComponent<VerticalLayoutGroup>();
    column.spacing = 10;
    column.fitHeightToContent = true;
    const char* rows[] = {"Prova 1 · la lettera", "Prova 7 · il pugnale", "Prova 12 · la chiave",
                          "Prova 25 · il mantello", "Prova 31 · il sacco", "Prova 44 · l'anello"};
    for (const char* row : rows) {
      auto& item = rect(list, "Row", 0, 0, 432, 56, Color::rgb(52, 56, 72));
      label(item.object(), row, 16, 10, 400, 40, 28, ink);
    }
    scroll.content = list.getComponent<RectTransform>();
    // The list's height has to be settled before scrolling. Six rows of 56 and five gaps of 10
    // make 386 against a viewport of 204, leaving 182 to scroll, so the 40 below is within range.
    scroll.applyLayout();
    scroll.scrollBy({0, 40});  // part way down, to show the clipping

    Object& gs = section("Griglia", 560, top, 480, 300);
    Object& grid = box(gs, "Grid", 24, 72, 432, 210);
    auto& cells = grid.addComponent<GridLayoutGroup>();
    cells.cellSize = {96, 96};
    cells.spacing = {12, 12};
    // Four cells of 96 and three gaps of 12 take 420 of the grid's 432 width. Seven cells leave
    // the second row one short, and two rows need 204 of the 210 height.
    cells.constraintCount = 4;
    for (int i = 0; i < 7; ++i) {
      auto& cell = rect(grid, "Cell", 0, 0, 96, 96, i % 2 ? duca : rigoletto);
      label(cell.object(), std::to_string(i + 1), 0, 24, 96, 50, 40, ink, Text::Align::Center);
    }
  }

 private:
  void button(Object& parent, const std::string& caption, float x, float top, Color color, bool interactable) {
    auto& image = rect(parent, caption, x, top, 300, 80, color);
    auto& button = image.object().addComponent<Button>();
    button.interactable = interactable;
    auto& text = label(image.object(), caption, 0, 20, 300, 44, 32, ink, Text::Align::Center);
    // The count is shared with the listener, which keeps it alive after this function returns. It
    // is raised before being printed, so the first press shows "(1)".
    auto presses = std::make_shared<int>(0);
    button.onClick.add([&text, caption, presses] { text.text = caption + " (" + std::to_string(++*presses) + ")"; });
  }

  World& world_;
  Object* root_ = nullptr;
};

}  // namespace

void buildGallery(World& world) {
  // Stays open until the whole scene is built and wired.
  World::ConstructionScope scope(world);
  GalleryBuilder g(world);
  g.title();
  // Two columns, from 40 to 520 and 560 to 1040. The tops are literals that allow for the heights
  // above, for example 500 + 320 leaves 30 before the text panel at 850, so a section that grows
  // means moving those below it. The last panels end at 1890 of 1920.
  g.fades(40, 170);
  g.fills(560, 170);
  g.rawImages(40, 500);
  g.transforms(560, 500);
  g.richText(850);
  g.controls(1310);
  g.lists(1590);
}

}  // namespace zv
