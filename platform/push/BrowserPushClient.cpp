// PushClient in the browser build. A page can speak MQTT only over WebSockets, which needs a
// client library of its own and a broker listening for WebSockets; until the page carries one,
// push notifications are off there, said once in the log. The app's alerts and polls go on.
#include <stdexcept>

#include "engine/Log.h"
#include "platform/push/PushClient.h"

namespace zv {

struct PushClient::Session {};

PushClient::PushClient() = default;

PushClient::~PushClient() = default;

bool PushClient::start(const std::string& appId, const std::string& brokerUrl) {
  if (appId.empty() || appId.find_first_of("+#/") != std::string::npos)
    throw std::invalid_argument("push: the application identifier \"" + appId + "\" cannot name a topic");
  if (brokerUrl.empty()) {
    Log::info("push: no broker set, notifications are off");
    return false;
  }
  parseBrokerUrl(brokerUrl);  // a malformed address is still an error
  Log::info("push: no MQTT client in the browser, notifications from " + brokerUrl + " are off");
  return false;
}

void PushClient::stop() {}

bool PushClient::isStarted() const { return false; }

bool PushClient::isConnected() const { return false; }

std::vector<PushNotification> PushClient::takeMessages() { return {}; }

}  // namespace zv
