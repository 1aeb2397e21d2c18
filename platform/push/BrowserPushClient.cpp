// PushClient in the browser build: MQTT over WebSockets (the page's mqtt.js, Module-global
// `mqtt`), to a broker listening for WebSockets (ws:// or wss://; a secure page needs wss://).
// The browser runs the connection; its events reach this side on the page's one thread, between
// frames, and notifications wait in the queue that takeMessages() empties, as on the desktop. A
// broker that is away is retried after 1 s, the wait doubling up to 30 s.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <utility>

#include "engine/Log.h"
#include "platform/push/PushClient.h"

namespace zv {
namespace {

// Longest payload shown in a log line about a dropped message.
constexpr std::size_t kLoggedPayloadBytes = 120;

enum class BrokerEvent { Connected = 1, SubscribeFailed = 2, Lost = 3, Unreachable = 4 };

// Connects and subscribes; events end in zv_push_event(session, kind, text) and messages in
// zv_push_message(session, bytes, length), both with malloc'ed buffers the receiver frees.
EM_JS(void, zv_push_start, (std::uint32_t id, const char* urlText, const char* topicText), {
  const url = UTF8ToString(urlText);
  const topic = UTF8ToString(topicText);
  const copyText = (text) => {
    const length = lengthBytesUTF8(text) + 1;
    const out = _malloc(length);
    stringToUTF8(text, out, length);
    return out;
  };
  const event = (kind, text) => _zv_push_event(id, kind, copyText(text));
  if (typeof mqtt === "undefined") {
    setTimeout(() => event(4, "the page has no MQTT client"), 0);
    return;
  }
  Module.zvPush = Module.zvPush || {};
  const session = {stopped: false, delay: 1000, client: null};
  Module.zvPush[id] = session;
  const connect = () => {
    if (session.stopped) return;
    let closed = false;
    let subscribed = false;
    let why = "connection closed";
    const client = mqtt.connect(url, {reconnectPeriod: 0, connectTimeout: 5000, keepalive: 30, clean: true});
    session.client = client;
    client.on("connect", () => {
      session.delay = 1000;
      client.subscribe(topic, {qos: 1}, (error) => {
        if (error) { event(2, String(error.message || error)); return; }
        subscribed = true;
        event(1, "");
      });
    });
    client.on("message", (_, payload) => {
      const bytes = _malloc(Math.max(payload.length, 1));
      HEAPU8.set(payload, bytes);
      _zv_push_message(id, bytes, payload.length);
    });
    client.on("error", (error) => { why = String(error && error.message ? error.message : error); });
    client.on("close", () => {
      if (closed) return;
      closed = true;
      client.end(true);
      if (session.stopped) return;
      event(subscribed ? 3 : 4, why);
      setTimeout(connect, session.delay);
      session.delay = Math.min(session.delay * 2, 30000);
    });
  };
  connect();
});

EM_JS(void, zv_push_stop, (std::uint32_t id), {
  const session = Module.zvPush && Module.zvPush[id];
  if (!session) return;
  session.stopped = true;
  if (session.client) session.client.end(true);
  delete Module.zvPush[id];
});

std::uint32_t nextSession = 1;

std::string takeText(char* text) {
  std::string copy = text ? text : "";
  std::free(text);
  return copy;
}

// "ws://HOST[:PORT][/PATH]" or "wss://..."; throws std::invalid_argument otherwise.
void checkWebSocketUrl(const std::string& url) {
  const auto scheme = url.find("://");
  const std::string rest = scheme == std::string::npos ? "" : url.substr(scheme + 3);
  if (rest.empty() || rest.front() == '/' || rest.front() == ':' ||
      url.find_first_of(" \t\r\n\"'<>\\") != std::string::npos)
    throw std::invalid_argument("push broker \"" + url + "\" has no host name");
}

// One connection's state, found by number from the page's callbacks.
struct BrowserPushSession {
  std::uint32_t id = nextSession++;
  std::string url;
  std::string topic;
  bool connected = false;
  bool reportedDown = false;
  std::vector<PushNotification> received;

  static std::map<std::uint32_t, BrowserPushSession*>& all() {
    static std::map<std::uint32_t, BrowserPushSession*> sessions;
    return sessions;
  }

  void onEvent(BrokerEvent kind, const std::string& text) {
    switch (kind) {
      case BrokerEvent::Connected:
        connected = true;
        reportedDown = true;  // a loss from here on is reported as one
        Log::info("push: connected to " + url + ", listening on " + topic);
        break;
      case BrokerEvent::SubscribeFailed:
        Log::warning("push: cannot subscribe to " + topic + ": " + text);
        break;
      case BrokerEvent::Lost:
        connected = false;
        Log::warning("push: lost the broker " + url + ", retrying");
        break;
      case BrokerEvent::Unreachable:
        connected = false;
        if (!reportedDown) Log::info("push: broker " + url + " not reachable (" + text + "), retrying with back-off");
        reportedDown = true;
        break;
    }
  }

  void onMessage(std::string_view payload) {
    auto notification = PushNotification::parse(payload);
    if (!notification) {
      std::string shown(payload.substr(0, kLoggedPayloadBytes));
      if (payload.size() > kLoggedPayloadBytes) shown += "...";
      Log::warning("push: dropped a malformed notification (" + std::to_string(payload.size()) + " bytes): " + shown);
      return;
    }
    received.push_back(std::move(*notification));
  }
};

}  // namespace

struct PushClient::Session : BrowserPushSession {};

PushClient::PushClient() = default;

PushClient::~PushClient() { stop(); }

bool PushClient::start(const std::string& appId, const std::string& brokerUrl) {
  checkAppId(appId);
  if (brokerUrl.empty()) {
    Log::info("push: no broker set, notifications are off");
    return false;
  }
  if (brokerUrl.rfind("ws://", 0) != 0 && brokerUrl.rfind("wss://", 0) != 0) {
    parseBrokerUrl(brokerUrl);  // a malformed address is still an error
    Log::info("push: a page reaches a broker only over WebSockets (ws:// or wss://), notifications from " +
              brokerUrl + " are off");
    return false;
  }
  checkWebSocketUrl(brokerUrl);
  stop();
  auto session = std::make_unique<Session>();
  session->url = brokerUrl;
  session->topic = topicFor(appId);
  Session::all()[session->id] = session.get();
  zv_push_start(session->id, session->url.c_str(), session->topic.c_str());
  session_ = std::move(session);
  return true;
}

void PushClient::stop() {
  if (!session_) return;
  zv_push_stop(session_->id);
  Session::all().erase(session_->id);
  session_.reset();
}

bool PushClient::isStarted() const { return session_ != nullptr; }

bool PushClient::isConnected() const { return session_ && session_->connected; }

std::vector<PushNotification> PushClient::takeMessages() {
  if (!session_) return {};
  return std::exchange(session_->received, {});
}

}  // namespace zv

extern "C" EMSCRIPTEN_KEEPALIVE void zv_push_event(std::uint32_t session, int kind, char* text) {
  const std::string why = zv::takeText(text);
  auto& sessions = zv::BrowserPushSession::all();
  if (auto it = sessions.find(session); it != sessions.end()) it->second->onEvent(static_cast<zv::BrokerEvent>(kind), why);
}

extern "C" EMSCRIPTEN_KEEPALIVE void zv_push_message(std::uint32_t session, char* bytes, int length) {
  const std::string payload(bytes, static_cast<std::size_t>(length));
  std::free(bytes);
  auto& sessions = zv::BrowserPushSession::all();
  if (auto it = sessions.find(session); it != sessions.end()) it->second->onMessage(payload);
}
