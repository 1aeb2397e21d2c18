#pragma once

namespace zv {

// A data asset that the reset registry can return to its start values. Implementers register
// themselves with ResetManager when enabled (loaded) and unregister when disabled (unloaded).
class IResettable {
 public:
  virtual ~IResettable() = default;
  virtual void OnEnable() = 0;
  virtual void OnDisable() = 0;
  virtual void Reset() = 0;
};

}  // namespace zv
