/*
 * Turns raw input into UI calls once a frame. processFrame gathers the events and dispatches them
 * one by one; pointer events are matched to an object by walking the canvases from the top one
 * down. A press is remembered per pointer id in pressed_, together with the selectable and the
 * scroll view under it, and later moves and the release go to that record rather than to whatever
 * lies under the pointer by then. Handlers get positions in canvas units, while hit tests and drag
 * distances use target pixels.
 */
#include "ui/EventSystem.h"

#include <string>

#include "engine/Guarded.h"
#include "engine/World.h"
#include "ui/Canvas.h"
#include "ui/Graphic.h"
#include "ui/LayoutController.h"
#include "ui/ScrollView.h"
#include "ui/Selectable.h"
#include "ui/UiNode.h"
#include "ui/UiRenderer.h"

namespace zv {
namespace {

// Decides whether an object stops the pointer. An object with none of these lets it through to
// what lies behind.
bool catchesRays(const Object& object) {
  for (auto* graphic : object.getComponents<Graphic>()) {
    if (graphic->alive() && graphic->enabled() && graphic->raycastTarget) return true;
  }
  for (auto* selectable : object.getComponents<Selectable>()) {
    if (selectable->alive() && selectable->enabled()) return true;
  }
  auto* scroll = object.getComponent<ScrollView>();  // its gaps scroll too
  return scroll && scroll->enabled();
}

// The nearest scroll view at or above the hit object wins, so an inner one takes the drag before
// an outer one. A null hit gives null.
ScrollView* scrollViewOf(Object* hit) {
  for (Object* at = hit; at; at = at->parent()) {
    if (auto* scroll = at->getComponent<ScrollView>(); scroll && scroll->isActiveAndEnabled()) return scroll;
  }
  return nullptr;
}

}  // namespace

EventSystem& EventSystem::of(World& world) {
  if (auto* existing = world.service<EventSystem>()) return *existing;
  return world.installService(std::make_shared<EventSystem>(world), FrameStage::Input, &EventSystem::processFrame);
}

void EventSystem::setTargetSize(float width, float height) {
  targetWidth_ = width;
  targetHeight_ = height;
}

Affine2 EventSystem::targetMap(const Canvas& canvas) const {
  float w = targetWidth_, h = targetHeight_;
  const UiRenderer* renderer = world_.service<UiRenderer>();
  // A size given through setTargetSize takes precedence; the drawn canvas is used only while
  // either side is unset.
  if ((w <= 0 || h <= 0) && renderer && renderer->hasCanvas()) {
    // Pointers arrive in the drawn canvas's pixels.
    const SdlCanvas& drawn = renderer->canvas();
    w = static_cast<float>(drawn.width());
    h = static_cast<float>(drawn.height());
  }
  return UiNode::canvasToTarget(canvas, w, h);
}

void EventSystem::processFrame() {
  // The set holds just the keys that went down in this frame.
  keysDown_.clear();
  std::vector<InputEvent> events;
  if (source_) events = source_();
  events.insert(events.end(), queued_.begin(), queued_.end());
  // Emptied before dispatching, so an event queued by a handler waits for the next frame instead
  // of being lost.
  queued_.clear();
  for (const auto& event : events) dispatch(event);
}

void EventSystem::dispatch(const InputEvent& event) {
  switch (event.type) {
    case InputEvent::Type::PointerDown: pointerDown(event); break;
    case InputEvent::Type::PointerMove: pointerMove(event); break;
    case InputEvent::Type::PointerUp: pointerUp(event); break;
    case InputEvent::Type::Wheel: wheel(event); break;
    case InputEvent::Type::KeyDown:
      // Auto-repeat is kept out of the set, but the listeners below still hear it.
      if (!event.repeat) keysDown_.insert(event.key);
      guarded("UI key action", [&] { onKeyDown.invoke(event); });
      break;
    case InputEvent::Type::KeyUp: break;
    case InputEvent::Type::Quit:
      guarded("UI quit action", [&] { onQuit.invoke(); });
      world_.requestQuit();
      break;
  }
}

// Bypasses the queue, so the handlers have run by the time this returns.
void EventSystem::click(float x, float y) {
  dispatch(InputEvent::pointer(InputEvent::Type::PointerDown, x, y));
  dispatch(InputEvent::pointer(InputEvent::Type::PointerUp, x, y));
}

// Searches depth first and returns the frontmost object under the point. Children are tried before
// their parent, and also when the point is outside the parent's rectangle, because a child may
// stick out of it.
Object* EventSystem::hitObject(Object& object, const UiNode& parent, Vector2 point) const {
  auto node = UiNode::resolve(object, parent, true);
  if (!node) return nullptr;
  auto inverse = node->toTarget.inverse();
  // A node squashed to zero scale has no inverse and so contains no point.
  const bool inside = inverse && node->rect.contains(inverse->apply(point));
  if (auto* scroll = object.getComponent<ScrollView>(); scroll && scroll->enabled() && scroll->clipContent && !inside) {
    return nullptr;  // what is scrolled out of view cannot be pressed
  }
  const auto children = object.children();
  // Later siblings are tried first, as they lie on top.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (auto* hit = hitObject(**it, *node, point)) return hit;
  }
  return inside && catchesRays(object) ? &object : nullptr;
}

Object* EventSystem::objectAt(float x, float y) const {
  const auto canvases = UiNode::canvases(world_);
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Object& root = (*it)->object();
    // Layouts are brought up to date first, so the test sees current rectangles.
    LayoutController::applyTree(root);
    const UiNode top{{}, targetMap(**it), 1.0f};
    if (Object* hit = hitObject(root, top, {x, y})) return hit;
  }
  return nullptr;
}

Selectable* EventSystem::selectableAt(float x, float y) const {
  Object* hit = objectAt(x, y);
  // The hit may be a label or picture inside the control, hence the search upwards. If the control
  // found is not interactable the answer is null; nothing behind it is tried.
  auto* selectable = hit ? hit->getComponentInParent<Selectable>() : nullptr;
  return selectable && selectable->isInteractable() ? selectable : nullptr;
}

// The loop runs on to the root, so with nested canvases the outermost one counts. The point comes
// back unchanged if there is no canvas or its map cannot be inverted.
Vector2 EventSystem::toCanvas(const Object& target, Vector2 point) const {
  const Canvas* canvas = nullptr;
  for (const Object* at = &target; at; at = at->parent()) {
    if (auto* c = at->getComponent<Canvas>()) canvas = c;
  }
  if (!canvas) return point;
  auto inverse = targetMap(*canvas).inverse();
  return inverse ? inverse->apply(point) : point;
}

void EventSystem::pointerDown(const InputEvent& event) {
  const Vector2 point{event.x, event.y};
  lastPointer_ = point;
  if (auto stale = pressed_.find(event.pointerId); stale != pressed_.end()) {
    // The release of an earlier press never came (focus lost): end it without a click.
    Ref<Selectable> earlier = stale->second.selectable;
    // Removed before the handler runs, which is why the selectable was copied out first.
    pressed_.erase(stale);
    if (earlier) guarded("UI release", [&] { earlier->onPointerUp(toCanvas(earlier->object(), point), false); });
  }
  Object* hit = objectAt(event.x, event.y);
  if (!hit) return;
  Press press;
  press.scroll = scrollViewOf(hit);
  if (auto* selectable = hit->getComponentInParent<Selectable>(); selectable && selectable->isInteractable()) {
    press.selectable = selectable;
  }
  // With nothing to press or scroll there is no record, and later moves and the release of this
  // pointer are ignored.
  if (!press.selectable && !press.scroll) return;
  press.origin = press.last = point;
  pressed_[event.pointerId] = press;
  if (Selectable* target = press.selectable.get()) {
    guarded("UI press", [&] { target->onPointerDown(toCanvas(target->object(), point)); });
  }
}

void EventSystem::pointerMove(const InputEvent& event) {
  const Vector2 point{event.x, event.y};
  lastPointer_ = point;
  auto it = pressed_.find(event.pointerId);
  if (it == pressed_.end()) return;
  Press& press = it->second;
  if (press.scroll && !press.scrolling) {
    const Vector2 moved = point - press.origin;
    // Squared lengths spare a root: with a threshold of 10, a move of (6, 8) gives 100 and is not
    // yet far, while (7, 8) gives 113 and is.
    const bool far = moved.x * moved.x + moved.y * moved.y > press.scroll->dragThreshold * press.scroll->dragThreshold;
    // A control that does not yield, such as one that is dragged itself, keeps the pointer however
    // far it moves.
    if (far && (!press.selectable || press.selectable->yieldsDragToScroll())) {
      press.scrolling = true;
      if (Selectable* cancelled = press.selectable.get()) {
        guarded("UI release", [&] { cancelled->onPointerUp(toCanvas(cancelled->object(), point), false); });
      }
      // From here on the gesture belongs to the scroll view, and the final release finds no
      // selectable to notify.
      press.selectable.reset();
    }
  }
  if (press.scrolling && press.scroll) {
    ScrollView& scroll = *press.scroll;
    // Both points are converted before subtracting, which cancels the canvas offset and leaves
    // canvas units: where one pixel covers two units, a move of 10 pixels scrolls by 20.
    const Vector2 delta = toCanvas(scroll.object(), point) - toCanvas(scroll.object(), press.last);
    guarded("UI scroll", [&] { scroll.scrollBy(delta); });
  } else if (Selectable* target = press.selectable.get()) {
    guarded("UI drag", [&] { target->onPointerDrag(toCanvas(target->object(), point)); });
  }
  // Updated on every move, even before scrolling begins, so the content does not jump by the
  // threshold distance when it does.
  press.last = point;
}

void EventSystem::pointerUp(const InputEvent& event) {
  auto it = pressed_.find(event.pointerId);
  if (it == pressed_.end()) return;
  Ref<Selectable> target = it->second.selectable;
  pressed_.erase(it);
  if (!target) return;
  // Inside means that the same control is still frontmost and interactable at the release point;
  // Button clicks only then.
  const bool inside = selectableAt(event.x, event.y) == target.get();
  guarded("UI release", [&] { target->onPointerUp(toCanvas(target->object(), {event.x, event.y}), inside); });
}

void EventSystem::wheel(const InputEvent& event) {
  // The place comes from the last press or move, not from the wheel event.
  ScrollView* scroll = scrollViewOf(objectAt(lastPointer_.x, lastPointer_.y));
  if (!scroll) return;
  // Wheel up shows what lies above: the content moves down.
  guarded("UI scroll", [&] { scroll->scrollBy({0, -event.wheel * scroll->wheelStep}); });
}

}  // namespace zv
