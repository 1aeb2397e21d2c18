#pragma once
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Asset.h"
#include "engine/Component.h"
#include "shared/ResponseList.h"

namespace zv {

template <class... Args>
class ChannelListenerBase {
 public:
  virtual ~ChannelListenerBase() = default;
  virtual void OnEventRaised(Args... value) = 0;
};

// A channel that components raise and listener components answer, without knowing each other.
// The three channel kinds (no value, an integer, a string) are this template.
template <class... Args>
class EventChannel : public Asset {
 public:
  using Listener = ChannelListenerBase<Args...>;

  // Calls every registered listener, last registered first. The walk goes by position and reads
  // the list afresh at each step, so a listener that leaves during the raise does not upset it,
  // and one that joins during the raise is first called by the next raise.
  void Raise(Args... value) {
    const std::size_t count = eventListeners.size();
    for (std::size_t p = count; p-- > 0;) {
      if (p >= eventListeners.size()) return;
      eventListeners[p]->OnEventRaised(value...);
    }
  }

  void RegisterListener(Listener* listener) {
    if (std::find(eventListeners.begin(), eventListeners.end(), listener) == eventListeners.end()) {
      eventListeners.push_back(listener);
    }
  }

  void UnregisterListener(Listener* listener) {
    auto it = std::find(eventListeners.begin(), eventListeners.end(), listener);
    if (it != eventListeners.end()) eventListeners.erase(it);
  }

  std::size_t listenerCount() const { return eventListeners.size(); }

 private:
  std::vector<Listener*> eventListeners;  // references only; listeners belong to their scene
};

// Raises a channel that the scene may have left unset.
template <class Channel, class... Args>
void raise(const std::shared_ptr<Channel>& channel, Args&&... value) {
  if (channel) channel->Raise(std::forward<Args>(value)...);
}

// A listener component: in its channel's list exactly while it is enabled, and forwarding every
// raise to its response.
template <class Channel, class... Args>
class ChannelListener : public Component, public ChannelListenerBase<Args...> {
 public:
  std::shared_ptr<Channel> Event;
  ResponseList<Args...> Response;

  void OnEventRaised(Args... value) override { Response.Invoke(value...); }

 protected:
  void OnEnable() override {
    if (Event) Event->RegisterListener(this);
  }
  void OnDisable() override {
    if (Event) Event->UnregisterListener(this);
  }
};

}  // namespace zv
