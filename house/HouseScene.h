#pragma once
#include <memory>
#include <string>

namespace zv {

class HouseScreen;
class ServerData;
class World;

struct HouseSceneSetup {
  std::shared_ptr<ServerData> serverData;  // with the voting file's groups
  std::string joinUrl;                     // what the QR code and the address on the join panel say
  // How long, on the world's clock, a read may take before it counts as unanswered.
  double answerLimit = 2.0;
};

// The house screen's picture: one landscape canvas of 1920 x 1080 in the app's look.
inline constexpr float kHouseWidth = 1920.0f;
inline constexpr float kHouseHeight = 1080.0f;

// Builds the house screen's scene: the canvas with its four panels and the away notice, the
// server manager it reads through (it never polls or writes on its own) and the once-a-second
// poll. The world needs an HttpClient.
HouseScreen& buildHouseScene(World& world, const HouseSceneSetup& setup);

}  // namespace zv
