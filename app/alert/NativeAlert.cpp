#include "app/alert/NativeAlert.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/LogText.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

namespace zv {
namespace {

// Where the world keeps its alert layer between calls.
struct AlertLayer {
  Ref<NativeAlert> alert;
};

constexpr float DialogWidth = 900.0f;
constexpr float Margin = 60.0f;
constexpr float TitleHeight = 90.0f;
constexpr float ButtonHeight = 150.0f;
constexpr int MessageSize = 44;
constexpr float MessageLineHeight = 56.0f;
constexpr float MaxMessageHeight = 1100.0f;

// Room for the message: its lines at the dialog's width, estimated from the characters (wide
// capitals included), so that short messages get a small dialog and long ones a tall one.
float messageHeight(const std::string& message) {
  constexpr int charactersPerLine = 28;
  int lines = 0;
  int inLine = 0;
  for (std::size_t i = 0; i <= message.size(); ++i) {
    if (i == message.size() || message[i] == '\n') {
      lines += 1 + (inLine > 0 ? (inLine - 1) / charactersPerLine : 0);
      inLine = 0;
    } else if ((static_cast<unsigned char>(message[i]) & 0xC0) != 0x80) {
      ++inLine;  // one a UTF-8 character, not a byte
    }
  }
  return std::min(MaxMessageHeight, lines * MessageLineHeight);
}

const Color Backdrop = Color::rgb(0, 0, 0, 0.6f);
const Color Card = Color::rgb(250, 248, 244);
const Color TitleInk = Color::rgb(24, 22, 28);
const Color MessageInk = Color::rgb(70, 66, 78);
const Color ButtonFill = Color::rgb(232, 190, 92);
const Color ButtonInk = Color::rgb(28, 22, 10);

// A rectangle at (x, top) of size (w, h), measured from the parent's top-left corner.
RectTransform& placeFromTop(Object& o, float x, float top, float w, float h) {
  auto& rt = o.addComponent<RectTransform>();
  rt.pivot = {0, 1};
  rt.place({0, 1}, {x, -top}, {w, h});
  return rt;
}

Text& label(World& world, Object& parent, const std::string& name, const std::string& text, float top, float h,
            int size, Color color) {
  Object& o = world.createObject(name, &parent);
  placeFromTop(o, Margin, top, DialogWidth - 2 * Margin, h);
  auto& t = o.addComponent<Text>();
  t.text = text;
  t.fontSize = size;
  t.color = color;
  t.raycastTarget = false;
  return t;
}

}  // namespace

NativeAlert& NativeAlert::of(World& world) {
  auto* layer = world.service<AlertLayer>();
  if (!layer) {
    world.installService(std::make_shared<AlertLayer>());
    layer = world.service<AlertLayer>();
  }
  if (!layer->alert) {
    World::ConstructionScope scope(world);
    Object& root = world.createObject("NativeAlert");
    root.addComponent<Canvas>(Vector2{1080.0f, 1920.0f}, SortOrder);
    layer->alert = &root.addComponent<NativeAlert>();
  }
  return *layer->alert;
}

NativeAlert* NativeAlert::find(const World& world) {
  auto* layer = world.service<AlertLayer>();
  return layer ? layer->alert.get() : nullptr;
}

void NativeAlert::Show(World& world, std::string title, std::string message, std::string caption,
                       OnPressed onPressed) {
  of(world).enqueue({std::move(title), std::move(message), std::move(caption), std::move(onPressed)});
}

void NativeAlert::enqueue(Pending alert) {
  alerts_.push_back(std::move(alert));
  if (alerts_.size() == 1) showFront();
}

void NativeAlert::showFront() {
  const Pending& alert = alerts_.front();
  World& w = world();
  World::ConstructionScope scope(w);
  Object& backdrop = w.createObject("AlertBackdrop", &object());
  backdrop.addComponent<RectTransform>().stretch();
  backdrop.addComponent<Image>().color = Backdrop;  // catches the presses meant for the app below
  dialog_ = &backdrop;

  const float messageTop = Margin + TitleHeight + 30;
  const float messageRoom = messageHeight(alert.message);
  const float dialogHeight = messageTop + messageRoom + 50 + ButtonHeight + Margin;
  Object& card = w.createObject("AlertDialog", &backdrop);
  card.addComponent<RectTransform>().place({0.5f, 0.5f}, {0, 0}, {DialogWidth, dialogHeight});
  card.addComponent<Image>().color = Card;
  label(w, card, "AlertTitle", alert.title, Margin, TitleHeight, 56, TitleInk).fontStyle = FontStyle::Bold;
  label(w, card, "AlertMessage", alert.message, messageTop, messageRoom, MessageSize, MessageInk).wrap = true;

  Object& buttonObject = w.createObject(ButtonName, &card);
  placeFromTop(buttonObject, Margin, dialogHeight - Margin - ButtonHeight, DialogWidth - 2 * Margin, ButtonHeight);
  buttonObject.addComponent<Image>().color = ButtonFill;
  auto& button = buttonObject.addComponent<Button>();
  Object& captionObject = w.createObject("Label", &buttonObject);
  captionObject.addComponent<RectTransform>().stretch();
  auto& caption = captionObject.addComponent<Text>();
  caption.text = alert.caption;
  caption.fontSize = 52;
  caption.fontStyle = FontStyle::Bold;
  caption.color = ButtonInk;
  caption.horizontal = Text::Align::Center;
  caption.vertical = Text::Align::Center;
  caption.raycastTarget = false;
  Ref<NativeAlert> self(this);
  button.onClick.add([self] {
    if (self) self->Press();
  });

  ++shownCount_;
  Log::info("alert \"" + logText(alert.title, true) + "\": " + logText(alert.message));
}

void NativeAlert::Press() {
  if (alerts_.empty()) return;
  Pending pressed = std::move(alerts_.front());
  alerts_.pop_front();
  if (dialog_) world().destroy(*dialog_);
  dialog_.reset();
  Log::info("alert pressed \"" + logText(pressed.caption, true) + "\"");
  Ref<NativeAlert> self(this);
  if (pressed.onPressed) {
    try {
      pressed.onPressed(pressed.caption);
    } catch (const std::exception& failure) {
      Log::error(std::string("The alert's answer failed: ") + failure.what());
    }
  }
  // The answer may have shown another alert already, or ended the scene.
  if (self && !alerts_.empty() && !dialog_) showFront();
}

}  // namespace zv
