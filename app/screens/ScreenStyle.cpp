/*
 * Holds the builders that screen and modal templates put their UI together from. The larger pieces
 * rest on the smaller ones: box makes the placed rectangle, rect and label add something to draw,
 * and button, header and menuButton combine those. The objects belong to the world under the given
 * parent, and the builders return references, so callers can go on adjusting what they get.
 */
#include "app/screens/ScreenStyle.h"

#include "app/animations/Spinner.h"
#include "app/screens/DefaultScreen.h"
#include "engine/AssetStore.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "platform/sdl/Texture.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

namespace zv {

Object& ScreenStyle::box(Object& parent, const std::string& name, float x, float top, float w, float h) {
  Object& o = parent.world().createObject(name, &parent);
  auto& rt = o.addComponent<RectTransform>();
  // Anchored to the parent's top left corner, where y grows upwards, so top is negated: a box at
  // (60, 240) gets the position (60, -240).
  rt.place({0, 1}, {x, -top}, {w, h});
  rt.pivot = {0, 1};
  return o;
}

Object& ScreenStyle::centredBox(Object& parent, const std::string& name, float x, float top, float w, float h) {
  Object& o = parent.world().createObject(name, &parent);
  auto& rt = o.addComponent<RectTransform>();
  // The position names the pivot, now the middle, so half the size is added. A box of 224 x 140 at
  // (46, 50) gets the position (158, -120).
  rt.place({0, 1}, {x + w / 2, -top - h / 2}, {w, h});
  rt.pivot = {0.5f, 0.5f};
  return o;
}

Object& ScreenStyle::fill(Object& parent, const std::string& name, float margin) {
  Object& o = parent.world().createObject(name, &parent);
  // The far corner's offsets are negative, so a positive margin insets the four sides equally.
  o.addComponent<RectTransform>().set({0, 0}, {1, 1}, {margin, margin}, {-margin, -margin});
  return o;
}

Image& ScreenStyle::rect(Object& parent, const std::string& name, float x, float top, float w, float h,
                         Color color) {
  auto& image = box(parent, name, x, top, w, h).addComponent<Image>();
  image.color = color;
  return image;
}

RichTextLabel& ScreenStyle::label(Object& parent, const std::string& name, const std::string& text, float x,
                                  float top, float w, float h, int size, Color color, Text::Align align) {
  auto& label = box(parent, name, x, top, w, h).addComponent<RichTextLabel>();
  label.text = text;
  label.fontSize = size;
  label.color = color;
  label.horizontal = align;
  label.raycastTarget = false;
  return label;
}

Button& ScreenStyle::button(Object& parent, const std::string& name, const std::string& caption, float x, float top,
                            float w, float h, Color color, Color captionColor, int size) {
  auto& image = rect(parent, name, x, top, w, h, color);
  auto& button = image.object().addComponent<Button>();
  // The caption covers the whole button but is no raycast target, so presses reach the button's
  // own image.
  auto& text = label(image.object(), "Label", caption, 0, 0, w, h, size, captionColor, Text::Align::Center);
  text.vertical = Text::Align::Center;
  text.fontStyle = FontStyle::Bold;
  return button;
}

std::shared_ptr<Texture> ScreenStyle::picture(Object& anyObject, const std::string& path) {
  auto texture = anyObject.world().assets().load<Texture>(path);
  if (!texture) Log::error("Missing picture " + path);
  return texture;
}

void ScreenStyle::screenRoot(Object& root) {
  root.addComponent<RectTransform>().stretch();
  root.addComponent<Image>().color = background;
}

Object& ScreenStyle::header(Object& screen, const std::string& title) {
  Object& bar = rect(screen, "Header", 0, 0, Width, HeaderHeight, panel).object();
  rect(bar, "Rule", 0, HeaderHeight - 6, Width, 6, accent.withAlpha(0.8f)).raycastTarget = false;
  menuButton(bar, 24, 24);
  // The title starts at 200, clear of the menu button, which ends at 164, and stops above the 6
  // units of the rule.
  label(bar, "Title", "<b>" + title + "</b>", 200, 0, Width - 240, HeaderHeight - 6, 64, ink).vertical =
      Text::Align::Center;
  return bar;
}

Button& ScreenStyle::menuButton(Object& parent, float x, float top) {
  auto& image = rect(parent, "MenuButton", x, top, 140, 140, panelRaised);
  auto& button = image.object().addComponent<Button>();
  for (int i = 0; i < 3; ++i) {
    // The bars' tops are 38, 65 and 92; the last ends at 102, which leaves 38 below as above. They
    // let presses through to the button.
    rect(image.object(), "Bar", 30, 38 + i * 27.0f, 80, 10, accent).raycastTarget = false;
  }
  // The action lives on the button's own object, so the button works under any parent without
  // further wiring.
  auto& action = image.object().addComponent<DefaultScreen>();
  Ref<DefaultScreen> target(action);
  button.onClick.add([target] {
    if (target) target->OpenMenu();
  });
  return button;
}

Object& ScreenStyle::spinner(Object& parent, float x, float top, float size) {
  // The pivot in the centre keeps the ring in place while it turns.
  Object& holder = centredBox(parent, "Spinner", x, top, size, size);
  auto& ring = holder.addComponent<Image>();
  ring.sprite = picture(parent, "Textures/App/spinner");
  ring.color = accent;
  ring.raycastTarget = false;
  holder.addComponent<Spinner>();
  return holder;
}

}  // namespace zv
