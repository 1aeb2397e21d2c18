#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "console/ServerLink.h"

namespace zv {

class Timecodes;

// What the operator's panel reads of the console, taken at one moment.
struct ConsoleView {
  const Timecodes* sheet = nullptr;
  std::string status;               // derived from the position now
  std::optional<std::size_t> cue;   // under the position
  float position = 0.0f;
  ServerLink server;
  std::string wait;                 // WAIT of the latest items answer ("" before one)
  bool jinglePlaying = false;       // the jingle or the clue's audio
  bool sequenceRunning = false;     // from the wait's raise to its clear
  std::size_t clues = 0;
  bool audioLost = false;
  std::optional<std::int64_t> phonesOnline{};  // from the latest presence answer
  std::optional<std::int64_t> voted{};         // phones counted in the vote running now
};

}  // namespace zv
