#pragma once
#include "engine/Asset.h"
#include "shared/IResettable.h"
#include "shared/ResetManager.h"

namespace zv {

// A data asset that is in the reset registry while it is loaded.
class ResettableAsset : public Asset, public IResettable {
 public:
  void OnEnable() override { ResetManager::Register(this); }
  void OnDisable() override { ResetManager::Unregister(this); }
};

}  // namespace zv
