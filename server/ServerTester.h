#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "shared/GameStringEvent.h"
#include "shared/ServerData.h"

namespace zv {

// Buttons of a test scene for trying the show server by hand. Requests go out through the
// server manager's free-form channel.
class ServerTester : public Component {
 public:
  std::shared_ptr<zv::ServerData> ServerData;  // held for the scene; not used
  std::shared_ptr<GameStringEvent> OnServerRequest;

  // Logs the name of the status with that number (or the number); sends nothing.
  void SwitchTo(std::int32_t nextStatus);
  // Logs the vote URL for the counter key as it goes on the wire; sends nothing.
  void VoteWith(const std::string& command);
  void ResetCommand();
  void GetInvestigationResults(std::int32_t id);

 private:
  void request(std::string_view query);
};

}  // namespace zv
