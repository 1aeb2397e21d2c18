#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/Routine.h"

namespace zv {

class AssetStore;
class AudioClip;
class AudioPlayer;

// The sequence a new clue starts during an investigation: the phones are held, the jingle plays,
// then the clue's own audio when it has one, and the phones are freed a moment after. One
// sequence at a time: a clue that comes during one is not played.
class ClueJingle {
 public:
  static constexpr double kLeadIn = 0.5;         // phones held → jingle
  static constexpr double kJingleSeconds = 3.0;  // jingle → the clue's audio
  static constexpr double kTail = 0.5;           // audio's end → phones freed
  static constexpr float kJingleGain = 1.0f;
  static constexpr float kClueGain = 2.0f;

  // What a sequence plays on and tells: set once by its owner.
  AudioPlayer* player = nullptr;
  std::shared_ptr<AudioClip> jingle;
  AssetStore* assets = nullptr;  // each clue's audio, "CluesAudio/<number>"
  std::function<void()> holdPhones;
  std::function<void()> freePhones;

  // Runs the sequence for clue `id`, unless one is already sounding. Start it on the owner's
  // routines, which outlive none of the above.
  Routine play(std::int32_t id);
  // From the phones' hold until the clue's audio ends (the tail before they are freed excluded).
  bool sounding() const { return sounding_; }

 private:
  bool sounding_ = false;
};

}  // namespace zv
