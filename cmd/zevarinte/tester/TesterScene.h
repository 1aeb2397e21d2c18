#pragma once
#include <memory>
#include <string>
#include <vector>

namespace zv {

class ServerTester;
class TesterLog;
class World;
struct ServerData;

struct TesterSceneSetup {
  std::shared_ptr<ServerData> data;  // its vote groups give the vote buttons
  std::shared_ptr<TesterLog> log;
  std::string serverUrl;
};

// The test scene on a portrait canvas: one button per status value (SwitchTo), one per counter
// key (VoteWith), reset and results; the status the scene's ServerManager polls; the log.
// Buttons are named for scripted taps: "SwitchTo 60", "VoteWith voto1_duca", "Reset", "Results".
ServerTester& buildTesterScene(World& world, const TesterSceneSetup& setup);

}  // namespace zv
