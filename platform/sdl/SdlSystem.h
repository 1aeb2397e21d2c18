#pragma once

namespace zv {

// Starts the SDL parts on first use and keeps them for the life of the process. Each call logs a
// clear error and returns false when the part cannot start (no display for video, for example).
class SdlSystem {
 public:
  static bool video();
  static bool fonts();
  static bool images();
};

}  // namespace zv
