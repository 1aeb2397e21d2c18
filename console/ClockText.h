#pragma once
#include <string>

namespace zv {

// "1:02:05" for 3725 s: hours, minutes and seconds of a track position, whole seconds down.
// Negative positions read as 0:00:00.
std::string formatClock(double seconds);

}  // namespace zv
