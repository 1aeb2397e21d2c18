#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "console/ServerLink.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "console/AudiencePresence.h"
#include "server/ServerQuery.h"

namespace zv {

class ServerData;
class ServerManager;

// The house screen's only traffic: once a second one inv_result (status, clues, wait flag and
// every count) and one get_presence, both read operations. Answers go into the show state through
// the server manager, in the order they were asked: one that comes back after a newer one is
// dropped, so a slow answer never turns the picture back.
class HousePoll : public Component {
 public:
  ServerManager* Server = nullptr;
  std::shared_ptr<zv::ServerData> ServerData;
  // How long, on the world's clock, a read may take before it counts as unanswered.
  double AnswerLimit = 2.0;
  // After each answer that was applied.
  std::function<void()> onRead;

  const ServerLink& link() const { return link_; }
  const std::optional<AudiencePresence>& presence() const { return presence_; }

  Routine Poll();

 protected:
  void Start() override { startRoutine(Poll()); }

 private:
  Routine readState(std::uint64_t sequence);
  Routine readPresence(std::uint64_t sequence);

  std::uint64_t asked_ = 0;
  std::uint64_t stateApplied_ = 0;
  std::uint64_t presenceApplied_ = 0;
  ServerLink link_;
  std::optional<AudiencePresence> presence_;
};

}  // namespace zv
