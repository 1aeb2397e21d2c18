#pragma once
#include "shared/ResettableAsset.h"

namespace zv {

// A shared float that scenes bind to controls and responses.
class FloatVariable : public ResettableAsset {
 public:
  float Value = 0.0f;
  float defaultValue = 0.0f;

  void Reset() override { Value = defaultValue; }
};

}  // namespace zv
