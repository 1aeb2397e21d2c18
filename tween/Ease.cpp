#include "tween/Ease.h"

#include <algorithm>
#include <cmath>

namespace zv {
namespace {

constexpr float pi = 3.14159265358979f;
constexpr float backOvershoot = 1.70158f;

float outBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float power(float t, int n) { return std::pow(t, static_cast<float>(n)); }

// In, out and in-out forms of a curve given by its "in" form.
template <class In>
float shaped(int form, float t, In in) {
  if (form == 0) return in(t);
  if (form == 1) return 1 - in(1 - t);
  return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

// The in form with a swing of `period` (0.3 for in and out; in-out stretches it to 0.45).
float elasticIn(float t, float period) {
  if (t <= 0 || t >= 1) return t;
  return -std::pow(2.0f, 10 * t - 10) * std::sin((t - 1 - period / 4) * (2 * pi / period));
}

}  // namespace

float evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  if (ease == Ease::Linear) return t;
  const int index = static_cast<int>(ease) - 1;
  const int family = index / 3, form = index % 3;  // form: 0 in, 1 out, 2 in-out
  switch (family) {
    case 0: return shaped(form, t, [](float x) { return 1 - std::cos(x * pi / 2); });
    case 1: return shaped(form, t, [](float x) { return power(x, 2); });
    case 2: return shaped(form, t, [](float x) { return power(x, 3); });
    case 3: return shaped(form, t, [](float x) { return power(x, 4); });
    case 4: return shaped(form, t, [](float x) { return power(x, 5); });
    case 5: return shaped(form, t, [](float x) { return x <= 0 ? 0.0f : std::pow(2.0f, 10 * x - 10); });
    case 6: return shaped(form, t, [](float x) { return 1 - std::sqrt(1 - x * x); });
    case 7: {
      const float period = form == 2 ? 0.45f : 0.3f;
      return shaped(form, t, [period](float x) { return elasticIn(x, period); });
    }
    case 8: {
      // Penner's in-out back overshoots further than the plain in and out forms.
      const float s = form == 2 ? backOvershoot * 1.525f : backOvershoot;
      return shaped(form, t, [s](float x) { return x * x * ((s + 1) * x - s); });
    }
    case 9: return shaped(form, t, [](float x) { return 1 - outBounce(1 - x); });
    default: return t;
  }
}

}  // namespace zv
