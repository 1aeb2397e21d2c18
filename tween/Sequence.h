#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "tween/Tween.h"

namespace zv {

// Tweens and callbacks placed on one time line. Each item starts when the sequence's time reaches
// its insertion time (reading its start value then), callbacks run once when their time is
// reached; the sequence completes when the last item has. Items are handed over: a tween inserted
// here no longer plays on its own.
class Sequence : public Tween {
 public:
  Sequence() : Tween(0) {}

  Sequence& insert(float at, Tween& tween);
  Sequence& insertCallback(float at, std::function<void()> callback);
  // At the current end.
  Sequence& append(Tween& tween);
  Sequence& appendCallback(std::function<void()> callback);
  Sequence& appendInterval(float seconds);

 protected:
  void apply(float) override {}
  void advance(float elapsed) override;
  void killFor(const void* target) override;

 private:
  struct Item {
    float at;
    std::shared_ptr<Tween> tween;
    std::function<void()> callback;
    bool done = false;
  };
  void add(Item item);

  std::vector<Item> items_;  // by time, then by insertion
};

}  // namespace zv
