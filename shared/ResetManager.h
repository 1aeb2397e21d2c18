#pragma once
#include <vector>

#include "engine/Component.h"
#include "shared/IResettable.h"

namespace zv {

// The reset registry. Its table is shared by the whole program and outlives scenes; every
// ResetManager component resets all registered assets when it is created.
class ResetManager : public Component {
 public:
  // Appends, also when the asset is already there.
  static void Register(IResettable* obj);
  // Removes the first entry equal to obj, if any.
  static void Unregister(IResettable* obj);
  static const std::vector<IResettable*>& table();

  // Resets every entry in table order. Resets must not register or unregister assets.
  void Reset();

 protected:
  void Awake() override { Reset(); }
};

}  // namespace zv
