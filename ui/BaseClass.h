#pragma once
#include "engine/Component.h"

namespace zv {

// A component without members: a plain carrier for routines and for scene-made bindings.
class BaseClass : public Component {};

}  // namespace zv
