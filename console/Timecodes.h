#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "console/Timecode.h"
#include "engine/Asset.h"

namespace zv {

class AssetStore;

// The cue sheet of the show track, used in stored order (never sorted). Cue i runs from its own
// start to the start of entry i + 1; the last entry only marks the end of the timeline.
//   {"Timecode": [{"MarkerName": "...", "ServerStatus": "OK", "Hour": 0, "Minute": 0, "Second": 0}, ...]}
class Timecodes : public Asset {
 public:
  std::vector<zv::Timecode> Timecode;

  static std::int32_t ToSeconds(const zv::Timecode& tc);
  // Start of the last entry: the length of the show's timeline, in seconds.
  std::int32_t Duration() const;

  // The cue playing at the position, by its index; the last of several that match. Bounds are
  // strict: a position on a boundary is in no cue. The position is read afresh for each test,
  // as the track keeps playing while the sheet is scanned.
  std::optional<std::size_t> cueAt(const std::function<float()>& position) const;
  std::optional<std::size_t> cueAt(float position) const {
    return cueAt([position] { return position; });
  }

  // Throw std::runtime_error naming the source and the faulty entry. A sheet with no entries, or
  // whose last entry is at 0:00:00, is refused: every timeline fraction divides by that time.
  static std::shared_ptr<Timecodes> parse(std::string_view text, std::string_view source = "cue sheet");
  static std::shared_ptr<Timecodes> fromFile(const std::filesystem::path& file);
  // "show/cues" -> assets/show/cues.json; null, with an error logged, when missing or refused.
  static std::shared_ptr<Timecodes> loadAsset(AssetStore& store, std::string_view path);
};

}  // namespace zv
