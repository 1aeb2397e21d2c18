#pragma once
#include <memory>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace zv {

class FadeGroup;
class ServerData;
class World;

// A small, calm strip at the foot of every screen that says the server has not answered for a
// few seconds ("Connessione persa, riprovo…"), and goes once it answers. It fades rather than
// blinks, and takes no presses: what lies below stays usable.
class ConnectionIndicator : public Component {
 public:
  static constexpr const char* Message = "Connessione persa, riprovo…";
  static constexpr const char* ObjectName = "ConnectionLost";
  static constexpr int SortOrder = 500;  // above screens and modals, below the alert

  std::shared_ptr<zv::ServerData> ServerData;
  Ref<FadeGroup> Group;

  // Its own canvas, watching the show state.
  static ConnectionIndicator& build(World& world, std::shared_ptr<zv::ServerData> state);

  bool shown() const { return shown_; }

 protected:
  void Update() override;

 private:
  bool shown_ = false;
};

}  // namespace zv
