/*
 * Keeps an MQTT subscription alive on a background thread and hands its notifications to the
 * caller's thread. start() builds a session and launches run(), which connects, steps the library
 * and retries after failures. The library's callbacks run inside those steps and fill a queue
 * under a mutex, which takeMessages() empties. stop() raises a flag, wakes the thread and joins it
 * before the client is destroyed.
 */
#include "platform/push/PushClient.h"

#include <mosquitto.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <stdexcept>
#include <utility>

#include "engine/Log.h"

namespace zv {
namespace {

// Reconnection back-off: 1 s, doubling up to 30 s.
constexpr unsigned kReconnectMinSeconds = 1;
constexpr unsigned kReconnectMaxSeconds = 30;
// The library pings the broker when the link has been idle this long, so a dead connection is
// noticed without traffic.
constexpr int kKeepAliveSeconds = 30;
// How long one network step may wait for traffic, and so how soon stop() is heard.
constexpr int kLoopStepMs = 100;
// Longest payload shown in a log line about a dropped message.
constexpr std::size_t kLoggedPayloadBytes = 120;

// The library's global set-up is not thread-safe, so call_once runs it once however many clients
// start.
void initLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

}  // namespace

// Shared by the owner's thread and the network thread. topic, broker and client are set before the
// thread starts and then only read, so they need no lock; received is guarded by mutex.
struct PushClient::Session {
  std::string topic;
  Broker broker;
  mosquitto* client = nullptr;
  std::atomic<bool> connected{false};
  std::mutex mutex;
  std::vector<PushNotification> received;
  std::thread network;
  std::mutex wakeMutex;
  std::condition_variable wake;
  bool stopping = false;  // under wakeMutex

  // user is the session pointer given to mosquitto_new(), so the Session must not move or die
  // while the client exists.
  static Session& of(void* user) { return *static_cast<Session*>(user); }

  static void onConnect(mosquitto* client, void* user, int result) {
    auto& session = of(user);
    if (result != 0) {
      Log::warning("push broker " + session.where() + " refused the connection: " + mosquitto_connack_string(result));
      return;
    }
    // The client uses clean sessions, so the broker forgets the subscription when the link drops;
    // subscribing in this callback renews it after a reconnection.
    const int subscribed = mosquitto_subscribe(client, nullptr, session.topic.c_str(), 1);
    if (subscribed != MOSQ_ERR_SUCCESS) {
      Log::warning("push: cannot subscribe to " + session.topic + ": " + mosquitto_strerror(subscribed));
      return;
    }
    Log::info("push: connected to " + session.where() + ", listening on " + session.topic);
  }

  // Set at the broker's answer to the subscription, not at the connect, so isConnected() stays
  // false in between.
  static void onSubscribe(mosquitto*, void* user, int, int, const int*) { of(user).connected = true; }

  static void onDisconnect(mosquitto*, void* user, int result) {
    auto& session = of(user);
    // exchange() clears the flag and tells what it was, so a failed attempt that never got as far
    // as a subscription is not logged as a loss. A result of 0 is a disconnect this side asked
    // for.
    const bool wasConnected = session.connected.exchange(false);
    if (result != 0 && wasConnected) Log::warning("push: lost the broker " + session.where() + ", retrying");
  }

  static void onMessage(mosquitto*, void* user, const mosquitto_message* message) {
    auto& session = of(user);
    // The bytes belong to the library and last only for this callback. An empty message may carry
    // a null payload, hence the length of 0.
    const std::string_view payload(static_cast<const char*>(message->payload),
                                   message->payload ? static_cast<std::size_t>(message->payloadlen) : 0);
    auto notification = PushNotification::parse(payload);
    if (!notification) {
      std::string shown(payload.substr(0, kLoggedPayloadBytes));
      if (payload.size() > kLoggedPayloadBytes) shown += "...";
      Log::warning("push: dropped a malformed notification (" + std::to_string(payload.size()) + " bytes): " + shown);
      return;
    }
    // Locked only after parsing, so takeMessages() waits for no more than a push_back.
    std::lock_guard lock(session.mutex);
    session.received.push_back(std::move(*notification));
  }

  std::string where() const { return broker.host + ":" + std::to_string(broker.port); }

  bool isStopping() {
    std::lock_guard lock(wakeMutex);
    return stopping;
  }

  // Sleeps for the back-off; false when stop() came meanwhile.
  bool backOff(unsigned seconds) {
    std::unique_lock lock(wakeMutex);
    // The predicate is tested under wakeMutex before sleeping, so a stop() that came just earlier
    // is not missed.
    return !wake.wait_for(lock, std::chrono::seconds(seconds), [&] { return stopping; });
  }

  // The network thread: connect (the name look-up and TCP connect happen here, not on the frame
  // loop), serve the connection in short steps, and after any failure wait and try again, the wait
  // doubling up to its maximum while the broker stays away.
  void run() {
    // While the broker stays away the waits run 1, 2, 4, 8, 16, then 30 s, as 32 is capped. A
    // subscribed connection sets the wait back to 1 s.
    unsigned delay = kReconnectMinSeconds;
    bool reportedDown = false;
    while (!isStopping()) {
      int result = mosquitto_connect_async(client, broker.host.c_str(), broker.port, kKeepAliveSeconds);
      while (result == MOSQ_ERR_SUCCESS && !isStopping()) {
        result = mosquitto_loop(client, kLoopStepMs, 1);
        if (connected) {
          delay = kReconnectMinSeconds;
          reportedDown = true;  // a loss from here on is reported by onDisconnect
        }
      }
      if (isStopping()) break;
      // Logged once per outage: later failed attempts stay silent.
      if (!reportedDown) {
        Log::info("push: broker " + where() + " not reachable (" + describe(result) + "), retrying with back-off");
        reportedDown = true;
      }
      if (!backOff(delay)) break;
      delay = std::min(delay * 2, kReconnectMaxSeconds);
    }
    // Reached only when stopping. The extra step, with no wait, lets the library send what the
    // disconnect left pending.
    mosquitto_disconnect(client);
    mosquitto_loop(client, 0, 1);
  }

  static std::string describe(int result) {
    // This code means the reason is in errno, which is per thread, so it must be read on the
    // network thread.
    if (result == MOSQ_ERR_ERRNO) return std::strerror(errno);
    return mosquitto_strerror(result);
  }
};

PushClient::PushClient() = default;

PushClient::~PushClient() { stop(); }

bool PushClient::start(const std::string& appId, const std::string& brokerUrl) {
  checkAppId(appId);
  if (brokerUrl.empty()) {
    Log::info("push: no broker set, notifications are off");
    return false;
  }
  // Parsed before stop(), so a malformed URL throws while an earlier session keeps running.
  auto broker = parseBrokerUrl(brokerUrl);
  stop();
  initLibrary();
  auto session = std::make_unique<Session>();
  session->topic = topicFor(appId);
  session->broker = std::move(broker);
  session->client = mosquitto_new(nullptr, true, session.get());
  if (!session->client) throw std::runtime_error("push: cannot make an MQTT client");
  mosquitto_connect_callback_set(session->client, &Session::onConnect);
  mosquitto_subscribe_callback_set(session->client, &Session::onSubscribe);
  mosquitto_disconnect_callback_set(session->client, &Session::onDisconnect);
  mosquitto_message_callback_set(session->client, &Session::onMessage);
  // Tells the library that threads are in use although its own loop thread is not.
  mosquitto_threaded_set(session->client, true);
  // The thread gets the plain pointer: moving the unique_ptr into session_ leaves the Session at
  // the same address.
  Session* running = session.get();
  session->network = std::thread([running] { running->run(); });
  session_ = std::move(session);
  return true;
}

void PushClient::stop() {
  if (!session_) return;
  {
    std::lock_guard lock(session_->wakeMutex);
    session_->stopping = true;
  }
  session_->wake.notify_all();
  // Waits for the current network step to end. Joining must come before the destroy, as run() uses
  // the client up to its last line.
  session_->network.join();
  mosquitto_destroy(session_->client);
  session_.reset();
}

bool PushClient::isStarted() const { return session_ != nullptr; }

bool PushClient::isConnected() const { return session_ && session_->connected; }

std::vector<PushNotification> PushClient::takeMessages() {
  if (!session_) return {};
  std::lock_guard lock(session_->mutex);
  // Takes the whole queue and leaves an empty one, so a notification is handed out once.
  return std::exchange(session_->received, {});
}

}  // namespace zv
