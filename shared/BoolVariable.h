#pragma once
#include "shared/ResettableAsset.h"

namespace zv {

// A shared flag that scenes bind to controls and responses.
class BoolVariable : public ResettableAsset {
 public:
  bool Value = false;
  bool defaultValue = false;

  void Reset() override { Value = defaultValue; }
  void SetValue(bool value) { Value = value; }
};

}  // namespace zv
