#pragma once
#include <optional>
#include <string>

#include "console/AnswerLimit.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace zv {

// Carries out the console's status writes and reads their answers: a write the server refuses
// leaves every phone on the wrong status, so it is logged as an error and kept for the panel.
// Needs the scene's ServerManager.
class ServerManager;

class StatusWriter : public Component {
 public:
  // The scene's server manager, through which the writes go out.
  Ref<ServerManager> Server;

  struct Refusal {
    std::string status;
    std::string why;
    double at;  // world time
  };

  // The write status request; bound to the console's OnServerChangeStatus channel.
  void OnServerChangeStatus(const std::string& newStatus);

  // Seconds of the console's clock: a write with no answer within this long is given up on (the
  // server light tells why).
  double AnswerLimit = kAnswerLimitSeconds;

  // The latest refused write, until a write is accepted again.
  const std::optional<Refusal>& refusal() const { return refusal_; }

 private:
  Routine write(std::string status);
  void refused(const std::string& status, const std::string& why);

  std::optional<Refusal> refusal_;
};

}  // namespace zv
