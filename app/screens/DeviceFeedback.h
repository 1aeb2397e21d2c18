#pragma once

namespace zv {

class World;

// One buzz of the phone, with its "vibrate" log line.
void vibrateDevice(World& world);

}  // namespace zv
