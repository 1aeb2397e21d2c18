#pragma once
#include "engine/Asset.h"
#include "shared/Curve.h"

namespace zv {

// A shared curve. Not resettable: it keeps its curve through every reset.
class CurveVariable : public Asset {
 public:
  Curve Value;
};

}  // namespace zv
