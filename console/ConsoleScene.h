#pragma once
#include <memory>

#include "console/AnswerLimit.h"

namespace zv {

class AudioClip;
class AudioPlayer;
class EventSystem;
class PCAppManager;
class ServerData;
class Timecodes;
class World;

struct ConsoleSceneSetup {
  std::shared_ptr<Timecodes> timecodes;
  std::shared_ptr<ServerData> serverData;
  std::shared_ptr<AudioPlayer> player;
  std::shared_ptr<AudioClip> jingle;
  // How long, on the console's clock, its own requests wait for an answer.
  double answerLimit = kAnswerLimitSeconds;
};

// The arrow keys skip this far back or ahead.
inline constexpr int kSkipSeconds = 10;

// Template path of a timeline block.
inline constexpr const char* kTimelineElementTemplate = "ConsoleScreens/TimelineElement";

// Builds the console's scene on a 1920 x 1080 canvas: status panel, timeline with its blocks,
// position slider, Play and Pause, the three rows of vote counts, and the console's own
// ServerManager listening on the channels the console raises. The world needs an HttpClient.
PCAppManager& buildConsoleScene(World& world, const ConsoleSceneSetup& setup);

// The operator's keys: space plays or pauses, left and right skip kSkipSeconds.
void bindConsoleKeys(EventSystem& events, PCAppManager& manager);

}  // namespace zv
