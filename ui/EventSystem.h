#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "engine/Ref.h"
#include "platform/sdl/InputEvent.h"
#include "ui/Affine2.h"
#include "ui/UiEvent.h"
#include "ui/Vector2.h"

namespace zv {

class Canvas;
class Object;
class ScrollView;
class Selectable;
class World;
struct UiNode;

// Delivers input to the UI once a frame (the Early stage): a press goes to the topmost interactable
// button or slider under the pointer (the topmost raycast target decides: a panel above a button
// shields it), which then gets the drag and the release. Inside a ScrollView, a press that moves
// far enough scrolls instead, and the wheel scrolls the view under the mouse. Keys are kept for the frame
// (getKeyDown) and announced on onKeyDown; Quit asks the world to stop.
// Pointer coordinates are target pixels, y down: of the size given to setTargetSize, else of the
// world's UiRenderer canvas, else of the canvas's own resolution.
class EventSystem {
 public:
  explicit EventSystem(World& world) : world_(world) {}
  // The world's event system, made on first use (it reads input in the Input stage).
  static EventSystem& of(World& world);

  void setTargetSize(float width, float height);
  // Where events come from besides post(): the SDL event pump in a program.
  void setSource(std::function<std::vector<InputEvent>()> source) { source_ = std::move(source); }

  // Queued for the next frame.
  void post(const InputEvent& event) { queued_.push_back(event); }
  // Handled at once.
  void dispatch(const InputEvent& event);
  // A press and release at one place, at once.
  void click(float x, float y);

  // The element a press at this point would go to, or null.
  Selectable* selectableAt(float x, float y) const;
  // The topmost raycast target at this point, or null.
  Object* objectAt(float x, float y) const;
  bool getKeyDown(Key key) const { return keysDown_.count(key) != 0; }

  UiEvent<const InputEvent&> onKeyDown;
  UiEvent<> onQuit;

  // Runs one frame's worth: clears the frame's keys, reads the source and the queue.
  void processFrame();

 private:
  Object* hitObject(Object& object, const UiNode& parent, Vector2 point) const;
  Vector2 toCanvas(const Object& target, Vector2 point) const;
  Affine2 targetMap(const Canvas& canvas) const;
  void pointerDown(const InputEvent& event);
  void pointerMove(const InputEvent& event);
  void pointerUp(const InputEvent& event);
  void wheel(const InputEvent& event);

  // One pointer from press to release.
  struct Press {
    Ref<Selectable> selectable;
    Ref<ScrollView> scroll;
    Vector2 origin;
    Vector2 last;
    bool scrolling = false;
  };

  World& world_;
  float targetWidth_ = 0;
  float targetHeight_ = 0;
  std::function<std::vector<InputEvent>()> source_;
  std::vector<InputEvent> queued_;
  std::map<std::int64_t, Press> pressed_;
  Vector2 lastPointer_;
  std::set<Key> keysDown_;
};

}  // namespace zv
