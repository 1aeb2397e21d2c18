#pragma once
#include "shared/EventChannel.h"

namespace zv {

// A channel without a value.
class GameEvent : public EventChannel<> {};

class GameEventListener : public ChannelListener<GameEvent> {};

}  // namespace zv
