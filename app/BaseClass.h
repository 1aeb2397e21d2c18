#pragma once
#include "engine/Component.h"

namespace zv {

// A plain component base with no members of its own.
class BaseClass : public Component {};

}  // namespace zv
