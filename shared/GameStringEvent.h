#pragma once
#include <string>

#include "shared/EventChannel.h"

namespace zv {

// A channel carrying a string (a counter key, a status string, a URL). Every listener receives
// the very same string.
class GameStringEvent : public EventChannel<const std::string&> {};

class GameStringEventListener : public ChannelListener<GameStringEvent, const std::string&> {};

}  // namespace zv
