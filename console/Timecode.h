#pragma once
#include <cstdint>
#include <string>

namespace zv {

// One cue of the show track: the operator's marker, the status the phones see while it plays,
// and its start time.
struct Timecode {
  std::string MarkerName;
  std::string ServerStatus;
  std::int32_t Hour = 0;
  std::int32_t Minute = 0;
  std::int32_t Second = 0;
};

}  // namespace zv
