#include "ui/EventSystem.h"

#include <exception>
#include <string>

#include "engine/Log.h"
#include "engine/World.h"
#include "ui/Canvas.h"
#include "ui/Graphic.h"
#include "ui/LayoutController.h"
#include "ui/Selectable.h"
#include "ui/UiNode.h"

namespace zv {
namespace {

bool catchesRays(const Object& object) {
  for (auto* graphic : object.getComponents<Graphic>()) {
    if (graphic->alive() && graphic->enabled() && graphic->raycastTarget) return true;
  }
  for (auto* selectable : object.getComponents<Selectable>()) {
    if (selectable->alive() && selectable->enabled()) return true;
  }
  return false;
}

template <class F>
void guarded(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::error(std::string("UI ") + what + " failed: " + e.what());
  }
}

}  // namespace

EventSystem& EventSystem::install(World& world) {
  if (auto* existing = world.service<EventSystem>()) return *existing;
  auto system = std::make_shared<EventSystem>(world);
  world.setService(system);
  world.addFrameHook(FrameStage::Early, [raw = system.get()] { raw->processFrame(); });
  return *system;
}

void EventSystem::setTargetSize(float width, float height) {
  targetWidth_ = width;
  targetHeight_ = height;
}

void EventSystem::processFrame() {
  keysDown_.clear();
  std::vector<InputEvent> events;
  if (source_) events = source_();
  events.insert(events.end(), queued_.begin(), queued_.end());
  queued_.clear();
  for (const auto& event : events) dispatch(event);
}

void EventSystem::dispatch(const InputEvent& event) {
  switch (event.type) {
    case InputEvent::Type::PointerDown: pointerDown(event); break;
    case InputEvent::Type::PointerMove: pointerMove(event); break;
    case InputEvent::Type::PointerUp: pointerUp(event); break;
    case InputEvent::Type::KeyDown:
      if (!event.repeat) keysDown_.insert(event.key);
      guarded("key action", [&] { onKeyDown.invoke(event); });
      break;
    case InputEvent::Type::KeyUp: break;
    case InputEvent::Type::Quit:
      guarded("quit action", [&] { onQuit.invoke(); });
      world_.requestQuit();
      break;
  }
}

void EventSystem::click(float x, float y) {
  dispatch(InputEvent::pointer(InputEvent::Type::PointerDown, x, y));
  dispatch(InputEvent::pointer(InputEvent::Type::PointerUp, x, y));
}

Object* EventSystem::hitObject(Object& object, const UiNode& parent, Vector2 point) const {
  auto node = UiNode::resolve(object, parent, true);
  if (!node) return nullptr;
  const auto children = object.children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (auto* hit = hitObject(**it, *node, point)) return hit;
  }
  if (!catchesRays(object)) return nullptr;
  auto inverse = node->toTarget.inverse();
  return inverse && node->rect.contains(inverse->apply(point)) ? &object : nullptr;
}

Selectable* EventSystem::selectableAt(float x, float y) const {
  const auto canvases = UiNode::canvases(world_);
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Object& root = (*it)->object();
    LayoutController::applyTree(root);
    const UiNode top{{}, UiNode::canvasToTarget(**it, targetWidth_, targetHeight_), 1.0f};
    if (Object* hit = hitObject(root, top, {x, y})) {
      auto* selectable = hit->getComponentInParent<Selectable>();
      return selectable && selectable->isInteractable() ? selectable : nullptr;
    }
  }
  return nullptr;
}

Vector2 EventSystem::toCanvas(const Selectable& target, Vector2 point) const {
  const Canvas* canvas = nullptr;
  for (const Object* at = &target.object(); at; at = at->parent()) {
    if (auto* c = at->getComponent<Canvas>()) canvas = c;
  }
  if (!canvas) return point;
  auto inverse = UiNode::canvasToTarget(*canvas, targetWidth_, targetHeight_).inverse();
  return inverse ? inverse->apply(point) : point;
}

void EventSystem::pointerDown(const InputEvent& event) {
  Selectable* target = selectableAt(event.x, event.y);
  if (!target) return;
  pressed_[event.pointerId] = target;
  guarded("press", [&] { target->onPointerDown(toCanvas(*target, {event.x, event.y})); });
}

void EventSystem::pointerMove(const InputEvent& event) {
  auto it = pressed_.find(event.pointerId);
  if (it == pressed_.end() || !it->second) return;
  Selectable& target = *it->second;
  guarded("drag", [&] { target.onPointerDrag(toCanvas(target, {event.x, event.y})); });
}

void EventSystem::pointerUp(const InputEvent& event) {
  auto it = pressed_.find(event.pointerId);
  if (it == pressed_.end()) return;
  Ref<Selectable> target = it->second;
  pressed_.erase(it);
  if (!target) return;
  const bool inside = selectableAt(event.x, event.y) == target.get();
  guarded("release", [&] { target->onPointerUp(toCanvas(*target, {event.x, event.y}), inside); });
}

}  // namespace zv
