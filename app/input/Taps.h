#pragma once
#include <optional>
#include <string_view>

#include "ui/Vector2.h"

namespace zv {

class EventSystem;
class World;

// The app's logical screen, in which taps are given (y down). The program tells its event system
// this size, so taps and pointers share one coordinate system.
inline constexpr float kLogicalWidth = 1080.0f;
inline constexpr float kLogicalHeight = 1920.0f;

// Where the centre of the visible object named name lies on the logical screen, or nothing when
// no such object is visible (inactive, faded out, or on its way out). With several, the one drawn
// on top.
std::optional<Vector2> visibleCentre(const World& world, std::string_view name);

// A finger's press and release at a point, through the event system: whatever is on top there
// gets it.
void tapAt(EventSystem& events, float x, float y);
// The same at the visible centre of the named object; false when it is not visible.
bool tapObject(World& world, EventSystem& events, std::string_view name);

}  // namespace zv
