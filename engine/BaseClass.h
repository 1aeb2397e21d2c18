#pragma once
#include "engine/Component.h"

namespace zv {

// A plain component base with no members of its own: what a helper adds to an object only to run
// routines on it.
class BaseClass : public Component {};

}  // namespace zv
