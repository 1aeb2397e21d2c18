#pragma once
#include <functional>
#include <optional>

#include "tween/Tween.h"
#include "ui/Vector2.h"
#include "ui/Vector3.h"

namespace zv {

// Tweens any value that has a getter and a setter (float, Vector2, Vector3).
template <class T>
class ValueTween : public Tween {
 public:
  ValueTween(std::function<T()> get, std::function<void(const T&)> set, T to, float duration,
             const Lifetime* target = nullptr)
      : Tween(duration, target), get_(std::move(get)), set_(std::move(set)), to_(to) {}

  // Starts from this value instead of the one found when the tween starts.
  ValueTween& from(T value) {
    from_ = value;
    return *this;
  }
  const T& endValue() const { return to_; }

 protected:
  void begin() override {
    if (!from_) from_ = get_();
  }
  void apply(float f) override { set_(*from_ + (to_ - *from_) * f); }

 private:
  std::function<T()> get_;
  std::function<void(const T&)> set_;
  T to_;
  std::optional<T> from_;
};

}  // namespace zv
