#pragma once
#include <cstdint>

#include "shared/ResettableAsset.h"

namespace zv {

// A shared integer that scenes bind to controls and responses.
class IntVariable : public ResettableAsset {
 public:
  std::int32_t Value = 0;
  std::int32_t defaultValue = 0;

  void Reset() override { Value = defaultValue; }
};

}  // namespace zv
