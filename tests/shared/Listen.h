#pragma once
#include <memory>
#include <utility>

#include "engine/Object.h"
#include "shared/GameEvent.h"
#include "shared/GameIntEvent.h"
#include "shared/GameStringEvent.h"

namespace zv::test {

// Adds to object a listener of channel answering with response, wired as a scene wires one: the
// channel is set before the listener is enabled, since a listener joins its channel in OnEnable.
template <class Listener, class Channel, class Response>
Listener& listenWith(Object& object, std::shared_ptr<Channel> channel, Response&& response) {
  auto& listener = object.addComponent<Listener>();
  listener.Event = std::move(channel);
  listener.Response.add(std::forward<Response>(response));
  listener.setEnabled(false);
  listener.setEnabled(true);
  return listener;
}

template <class Response>
GameEventListener& listen(Object& object, std::shared_ptr<GameEvent> channel, Response&& response) {
  return listenWith<GameEventListener>(object, std::move(channel), std::forward<Response>(response));
}
template <class Response>
GameIntEventListener& listen(Object& object, std::shared_ptr<GameIntEvent> channel, Response&& response) {
  return listenWith<GameIntEventListener>(object, std::move(channel), std::forward<Response>(response));
}
template <class Response>
GameStringEventListener& listen(Object& object, std::shared_ptr<GameStringEvent> channel, Response&& response) {
  return listenWith<GameStringEventListener>(object, std::move(channel), std::forward<Response>(response));
}

}  // namespace zv::test
