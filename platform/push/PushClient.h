#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/push/PushNotification.h"

namespace zv {

// Receives push notifications over MQTT (libmosquitto). The network runs on a thread of its own;
// received notifications wait in a queue that the frame loop empties with takeMessages(),
// so nothing here ever blocks a frame. A broker that is down or goes away is retried with
// back-off; a malformed message is logged and dropped.
class PushClient {
 public:
  struct Broker {
    std::string host;
    int port = 1883;
  };

  PushClient();
  ~PushClient();  // stops
  PushClient(const PushClient&) = delete;
  PushClient& operator=(const PushClient&) = delete;

  // Subscribes to topicFor(appId) on the broker "mqtt://HOST[:PORT]". An empty brokerUrl leaves the
  // client off with one information line and returns false. Throws std::invalid_argument for a
  // malformed URL or an empty appId. Returns at once; the connection is made in the background.
  bool start(const std::string& appId, const std::string& brokerUrl);
  void stop();
  bool isStarted() const;
  // Connected and subscribed right now.
  bool isConnected() const;

  // The notifications received since the last call, oldest first. Frame loop's thread.
  std::vector<PushNotification> takeMessages();

  static std::string topicFor(const std::string& appId);
  // "mqtt://HOST[:PORT]" (HOST may be [v6]); throws std::invalid_argument otherwise.
  static Broker parseBrokerUrl(const std::string& url);

 private:
  // Throws std::invalid_argument for an identifier that cannot name a topic.
  static void checkAppId(const std::string& appId);

  struct Session;
  std::unique_ptr<Session> session_;
};

}  // namespace zv
