/*
 * Shows queued alerts one at a time in a dialog drawn on its own canvas. Show and enqueue add to
 * alerts_, whose front is the alert showing or next to show; showFront builds its dialog, and
 * Press removes it, runs its answer and moves on. Update hides the dialog while the hold condition
 * is true and brings it back afterwards. dialog_ is set only while a dialog stands for the front
 * alert, and the checks before showFront rely on that.
 */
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
constexpr int TitleSize = 56;
constexpr float TitleLineHeight = 72.0f;
constexpr int MaxTitleLines = 2;
constexpr float ButtonHeight = 150.0f;
constexpr int MessageSize = 44;
constexpr float MessageLineHeight = 56.0f;
constexpr float MaxMessageHeight = 1100.0f;

std::size_t characters(const std::string& text) {
  std::size_t count = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so "è", two bytes long,
  // counts as one.
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// At most `limit` characters (UTF-8 characters, not bytes), with "…" where it was cut.
std::string cut(const std::string& text, std::size_t limit) {
  if (characters(text) <= limit) return text;
  std::size_t kept = 0, at = 0;
  for (; at < text.size(); ++at) {
    // Stops at the first byte of character number `limit`, which leaves room for the "…" and never
    // splits a character. With a limit of 5, "abcdef" becomes "abcd…".
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && kept++ == limit - 1) break;
  }
  return text.substr(0, at) + "…";
}

// Lines of text at the dialog's width, estimated from the characters (wide capitals included),
// so that short texts get a small dialog and long ones a tall one; labels shrink what the
// estimate missed.
int estimatedLines(const std::string& text, int charactersPerLine) {
  int lines = 0;
  int inLine = 0;
  // Runs one step past the end so that the last line is counted like those ended by a newline.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      // Rounds up, and an empty line still counts as one. At 28 characters a line, 56 characters
      // give 1 + 55 / 28 = 2 lines and 57 give 3.
      lines += 1 + (inLine > 0 ? (inLine - 1) / charactersPerLine : 0);
      inLine = 0;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++inLine;  // one a UTF-8 character, not a byte
    }
  }
  return lines;
}

float messageHeight(const std::string& message) {
  // Two lines take 112 units; from 20 lines (1120) on, the cap of 1100 applies and the label's
  // smaller font has to make up the difference.
  return std::min(MaxMessageHeight, estimatedLines(message, 28) * MessageLineHeight);
}

float titleHeight(const std::string& title) {
  // A title of 21 characters is estimated at two lines, 144 units; longer ones get no more room.
  return std::clamp(estimatedLines(title, 20), 1, MaxTitleLines) * TitleLineHeight;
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
  // The pivot is the top-left corner and y grows upwards, so a distance down from the top is
  // negated.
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
  // Text takes no presses itself; they reach the image behind it.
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
  // The layer outlives its alert object: if the object has been destroyed, the Ref is empty and a
  // new one is built here.
  if (!layer->alert) {
    World::ConstructionScope scope(world);
    Object& root = world.createObject("NativeAlert");
    root.addComponent<Canvas>(Vector2{1080.0f, 1920.0f}, SortOrder);
    layer->alert = &root.addComponent<NativeAlert>();
  }
  return *layer->alert;
}

// Unlike of, this creates nothing and returns null when there is no alert object.
NativeAlert* NativeAlert::find(const World& world) {
  auto* layer = world.service<AlertLayer>();
  return layer ? layer->alert.get() : nullptr;
}

void NativeAlert::Show(World& world, std::string title, std::string message, std::string caption,
                       OnPressed onPressed) {
  of(world).enqueue({std::move(title), std::move(message), std::move(caption), std::move(onPressed)});
}

// Compares the texts only, and the alert now showing is still in alerts_, so a repeat of it is
// refused as well. The refused alert's onPressed goes with it, and the first one's answer stands.
bool NativeAlert::isQueued(const Pending& alert) const {
  return std::any_of(alerts_.begin(), alerts_.end(), [&](const Pending& queued) {
    return queued.title == alert.title && queued.message == alert.message && queued.caption == alert.caption;
  });
}

void NativeAlert::enqueue(Pending alert) {
  if (isQueued(alert)) return;  // the user is told once; a repeat adds nothing to press through
  alerts_.push_back(std::move(alert));
  // The one extra place is for the front alert. The entry erased is the second, the one that has
  // waited longest.
  if (alerts_.size() > MaxWaiting + 1) {
    // A flood (of pushes, say) keeps the alert showing and the newest ones.
    Log::warning("alert \"" + logText(alerts_[1].title, true) + "\" dropped: more than " +
                 std::to_string(MaxWaiting) + " alerts waiting");
    alerts_.erase(alerts_.begin() + 1);
  }
  // Shown at once only when nothing is ahead of it. Otherwise Press gets to it in turn, or Update
  // does once the hold ends.
  if (alerts_.size() == 1 && !isHeld()) showFront();
}

void NativeAlert::Update() {
  const bool held = isHeld();
  if (dialog_) {
    // A hold that starts while a dialog is up only hides it; the same dialog returns later,
    // without being counted or logged again.
    if (dialog_->activeSelf() == held) dialog_->setActive(!held);
  } else if (!held && !alerts_.empty()) {
    showFront();
  }
}

// Needs a non-empty queue and no dialog standing. The alert stays at the front of alerts_ until it
// is pressed.
void NativeAlert::showFront() {
  const Pending& alert = alerts_.front();
  World& w = world();
  World::ConstructionScope scope(w);
  Object& backdrop = w.createObject("AlertBackdrop", &object());
  backdrop.addComponent<RectTransform>().stretch();
  backdrop.addComponent<Image>().color = Backdrop;  // catches the presses meant for the app below
  dialog_ = &backdrop;

  const std::string title = cut(alert.title, MaxTitleCharacters);
  const std::string message = cut(alert.message, MaxMessageCharacters);
  const float titleRoom = titleHeight(title);
  const float messageTop = Margin + titleRoom + 30;
  const float messageRoom = messageHeight(message);
  // With one line each of title and message: 60 + 72 + 30 puts the message at 162, and 162 + 56 +
  // 50 + 150 + 60 makes the dialog 478 high.
  const float dialogHeight = messageTop + messageRoom + 50 + ButtonHeight + Margin;
  Object& card = w.createObject("AlertDialog", &backdrop);
  card.addComponent<RectTransform>().place({0.5f, 0.5f}, {0, 0}, {DialogWidth, dialogHeight});
  card.addComponent<Image>().color = Card;
  Text& titleLabel = label(w, card, "AlertTitle", title, Margin, titleRoom, TitleSize, TitleInk);
  titleLabel.fontStyle = FontStyle::Bold;
  titleLabel.minFontSize = 30;
  Text& messageLabel = label(w, card, "AlertMessage", message, messageTop, messageRoom, MessageSize, MessageInk);
  messageLabel.wrap = true;
  messageLabel.minFontSize = 26;

  Object& buttonObject = w.createObject(ButtonName, &card);
  // Placed from the bottom edge: in a dialog 478 high the button starts at 268, 50 below the
  // message.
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
  // Taken off the queue before its answer runs, so the answer may raise an alert with the same
  // texts without it being refused as a repeat.
  Pending pressed = std::move(alerts_.front());
  alerts_.pop_front();
  if (dialog_) world().destroy(*dialog_);
  // Cleared at once, so an alert raised by the answer can put up its own dialog and the check at
  // the end sees whether it did.
  dialog_.reset();
  Log::info("alert pressed \"" + logText(pressed.caption, true) + "\"");
  // The answer may destroy this object, so members are touched afterwards only if the Ref still
  // holds.
  Ref<NativeAlert> self(this);
  if (pressed.onPressed) {
    try {
      pressed.onPressed(pressed.caption);
    } catch (const std::exception& failure) {
      // A failing answer is logged and goes no further, so the next alert in the queue still gets
      // its turn.
      Log::error(std::string("The alert's answer failed: ") + failure.what());
    }
  }
  // The answer may have shown another alert already, or ended the scene.
  if (self && !alerts_.empty() && !dialog_ && !isHeld()) showFront();
}

}  // namespace zv
