#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace zv {

class Object;
class World;

// The one-button alert dialog, drawn by our own UI on a canvas above every screen and modal. It
// never blocks the frame loop (the show goes on behind it); while it shows, its dimmed backdrop
// takes the presses meant for what lies below, as a system dialog would. An alert asked for while
// one shows waits its turn; one identical to an alert showing or waiting is not queued again, and
// at most MaxWaiting wait (the oldest waiting one is dropped, with a log line). While the hold
// says so (an open vote), the alert waits out of sight. Long texts wrap, then shrink to fit.
// The button is the object named "AlertButton".
// Log lines: `alert "TITLE": MESSAGE` when an alert shows, `alert pressed "CAPTION"` on its button.
class NativeAlert : public Component {
 public:
  using OnPressed = std::function<void(const std::string& caption)>;

  static constexpr const char* ButtonName = "AlertButton";
  static constexpr int SortOrder = 1000;  // above every canvas of the app
  static constexpr std::size_t MaxWaiting = 3;
  // A message beyond this many characters is cut, with "…": no card holds a novel.
  static constexpr std::size_t MaxMessageCharacters = 600;
  static constexpr std::size_t MaxTitleCharacters = 80;

  // Shows the alert, or queues it behind the one showing. onPressed gets the button's caption.
  static void Show(World& world, std::string title, std::string message, std::string caption, OnPressed onPressed);
  // The world's alert layer, made on first use.
  static NativeAlert& of(World& world);
  // The same, or null before the first alert.
  static NativeAlert* find(const World& world);

  bool isShowing() const { return !alerts_.empty(); }
  // Alerts waiting behind the one showing.
  std::size_t waiting() const { return alerts_.empty() ? 0 : alerts_.size() - 1; }
  // Of the alert showing; empty when none.
  std::string shownTitle() const { return alerts_.empty() ? std::string() : alerts_.front().title; }
  std::string shownMessage() const { return alerts_.empty() ? std::string() : alerts_.front().message; }
  // How many alerts have been shown so far: tells one alert from the next with the same texts.
  long shownCount() const { return shownCount_; }

  // What the button does: closes the alert showing, answers its caller, then shows the next.
  void Press();

  // While this answers true, alerts wait out of sight (the one showing is hidden, not closed).
  std::function<bool()> holdWhile;
  bool isHeld() const { return holdWhile && holdWhile(); }

 protected:
  void Update() override;

 private:
  struct Pending {
    std::string title;
    std::string message;
    std::string caption;
    OnPressed onPressed;
  };

  void enqueue(Pending alert);
  bool isQueued(const Pending& alert) const;
  void showFront();

  std::deque<Pending> alerts_;  // the front one shows
  Ref<Object> dialog_;
  long shownCount_ = 0;
};

}  // namespace zv
