#pragma once
#include <cstdint>

#include "shared/EventChannel.h"

namespace zv {

// A channel carrying a 32-bit integer (a clue number, a vote group).
class GameIntEvent : public EventChannel<std::int32_t> {};

class GameIntEventListener : public ChannelListener<GameIntEvent, std::int32_t> {};

}  // namespace zv
