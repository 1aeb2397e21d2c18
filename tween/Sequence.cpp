/*
 * Plays a time-sorted list of tweens and callbacks as one tween. Adding an item also pushes out
 * the sequence's duration, which is where the next append lands. On each step the base class's
 * goTo calls advance, which hands every due tween its own local time and fires every due callback
 * once.
 */
#include "tween/Sequence.h"

#include <algorithm>

#include "engine/Guarded.h"

namespace zv {

Sequence& Sequence::insert(float at, Tween& tween) {
  // The manager skips and then drops nested tweens, so from here on the item's shared pointer
  // keeps this one alive.
  tween.nested_ = true;
  add({std::max(0.0f, at), tween.shared_from_this(), nullptr});
  return *this;
}

Sequence& Sequence::insertCallback(float at, std::function<void()> callback) {
  add({std::max(0.0f, at), nullptr, std::move(callback)});
  return *this;
}

Sequence& Sequence::append(Tween& tween) { return insert(duration_, tween); }

Sequence& Sequence::appendCallback(std::function<void()> callback) {
  return insertCallback(duration_, std::move(callback));
}

Sequence& Sequence::appendInterval(float seconds) {
  // No item is stored, only the end moves: after a 0.5 s tween, an interval of 0.2 makes the next
  // append start at 0.7.
  duration_ += std::max(0.0f, seconds);
  return *this;
}

void Sequence::add(Item item) {
  const float end = item.at + (item.tween ? item.tween->duration() : 0.0f);
  duration_ = std::max(duration_, end);
  // upper_bound lands behind items of equal time, so those run in the order they were added.
  auto after = std::upper_bound(items_.begin(), items_.end(), item.at,
                                [](float at, const Item& other) { return at < other.at; });
  items_.insert(after, std::move(item));
}

void Sequence::advance(float elapsed) {
  // By index: a callback may add items.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].done || elapsed < items_[i].at) continue;
    if (auto tween = items_[i].tween) {
      const bool finished = tween->goTo(elapsed - items_[i].at);
      items_[i].done = finished;
      continue;
    }
    items_[i].done = true;
    auto callback = items_[i].callback;  // a copy: the callback may add items
    guarded("A sequence callback", callback);
    if (!isActive()) return;  // the callback killed this sequence
  }
}

void Sequence::killFor(const void* target) {
  Tween::killFor(target);
  for (auto& item : items_) {
    if (item.tween) item.tween->killFor(target);
  }
}

}  // namespace zv
