#pragma once
#include <vector>

#include "engine/Component.h"
#include "shared/IResettable.h"

namespace zv {

// The reset registry. Its table is shared by the whole program and outlives scenes; every
// ResetManager component resets all registered assets when it is created.
class ResetManager : public Component {
 public:
  // While a scope lives, the registry on this thread uses its table instead of the program's: a
  // process that runs many phones side by side gives each phone a table of its own, as the phone
  // would have in a program of its own, so that one phone starting does not reset the others.
  class Scope {
   public:
    explicit Scope(std::vector<IResettable*>& table);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    std::vector<IResettable*>* previous_;
  };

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
