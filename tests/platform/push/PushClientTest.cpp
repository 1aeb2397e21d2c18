/*
 * Runs PushClient against a real mosquitto process on a loopback port, and checks the parsing of
 * broker URLs and notifications, which needs no broker. Notifications go from a TestPublisher
 * through the broker to the client, which holds them until takeMessages hands them over. All this
 * happens in real time, so the tests poll with waitFor or collect instead of expecting a result at
 * once. A test must see isConnected before it publishes, because messages are sent without the
 * retain flag and a client that has not subscribed yet would miss them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/Log.h"
#include "platform/camera/ScratchFolder.h"
#include "platform/push/MosquittoBroker.h"
#include "platform/push/PushClient.h"

namespace zv {
namespace {

using namespace std::chrono_literals;

// Has none of the characters '/', '#' and '+', which start refuses in an app id.
constexpr const char* kAppId = "3f2b8c1e-9d4a-4e6b-8a7c-1b2d3e4f5a6b";

template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit = 15s) {
  // The steady clock keeps the limit right even if the system time is changed during the wait.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  // One last look after the deadline, for a condition that came true during the final sleep.
  return condition();
}

// Collects what the client received until `count` notifications have arrived or time is up.
std::vector<PushNotification> collect(PushClient& client, std::size_t count, std::chrono::milliseconds limit = 10s) {
  std::vector<PushNotification> all;
  waitFor([&] {
    // takeMessages empties the client's store, so what each poll yields has to be gathered here or
    // it is lost. The result may hold fewer than `count` on a timeout, or more when several arrive
    // together; callers compare the whole vector.
    for (auto& notification : client.takeMessages()) all.push_back(std::move(notification));
    return all.size() >= count;
  }, limit);
  return all;
}

class PushClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Another process can take the port between freePort and mosquitto's listening. start() then
    // returns false, and the next attempt asks for a new port.
    for (int attempt = 0; attempt < 5; ++attempt) {
      broker = std::make_unique<test::MosquittoBroker>(folder.path(), test::freePort());
      if (broker->start()) return;
    }
    FAIL() << "mosquitto did not start";
  }

  void startClient() {
    ASSERT_TRUE(client.start(kAppId, broker->url()));
    // start returns before the connection is up, so being started is not enough to receive
    // anything.
    ASSERT_TRUE(waitFor([&] { return client.isConnected(); })) << "never connected";
  }

  // Members are destroyed in reverse order: the client goes while the broker still runs, and the
  // folder outlives the mosquitto process that has its configuration and log there.
  test::ScratchFolder folder{"push"};
  std::unique_ptr<test::MosquittoBroker> broker;
  PushClient client;
};

TEST_F(PushClientTest, ReceivesTheNotificationsOfItsOwnAppInOrder) {
  startClient();
  test::TestPublisher publisher(broker->port());
  ASSERT_TRUE(publisher.connected());
  const std::string topic = "zevarinte/" + std::string(kAppId) + "/notifications";
  // Sent first, so that a subscription reaching beyond its own app would put this one ahead of the
  // two expected.
  ASSERT_TRUE(publisher.publish("zevarinte/another-app/notifications", R"({"title": "Altro", "message": "no"})"));
  ASSERT_TRUE(publisher.publish(topic, R"({"title": "Atto II", "message": "Si comincia tra poco"})"));
  ASSERT_TRUE(publisher.publish(topic, R"({"message": "È l'ora del voto", "title": "Voto", "extra": 1})"));
  const auto received = collect(client, 2);
  EXPECT_EQ(received, (std::vector<PushNotification>{{"Atto II", "Si comincia tra poco"}, {"Voto", "È l'ora del voto"}}));
  // Gives a stray message time to arrive before its absence is checked.
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(client.takeMessages().empty()) << "nothing from another app's topic";
}

TEST_F(PushClientTest, MalformedMessagesAreLoggedAndDropped) {
  startClient();
  test::TestPublisher publisher(broker->port());
  ASSERT_TRUE(publisher.connected());
  ScopedLogCapture log;
  const std::string topic = PushClient::topicFor(kAppId);
  for (const std::string payload : {"not json", R"({"title": 1, "message": "x"})", "[]", R"({"title": "x"})", ""})
    ASSERT_TRUE(publisher.publish(topic, payload));
  // The good message goes last on the same topic. Once it has arrived, the five before it have
  // been dealt with, so their warnings can be counted without a further wait.
  ASSERT_TRUE(publisher.publish(topic, R"({"title": "ok", "message": "dopo"})"));
  const auto received = collect(client, 1);
  EXPECT_EQ(received, (std::vector<PushNotification>{{"ok", "dopo"}}));
  EXPECT_EQ(log->count(LogLevel::Warning), 5u);
  EXPECT_TRUE(log->contains(LogLevel::Warning, "dropped a malformed notification (8 bytes): not json"));
}

TEST_F(PushClientTest, ABrokerThatGoesAwayIsRejoinedWhenItIsBack) {
  startClient();
  // Read before the broker is replaced: the client was given its URL once and comes back only to
  // this port.
  const int port = broker->port();
  broker->kill();
  // The loss has to be noticed first, or the later wait for isConnected could succeed on the old
  // connection's state.
  ASSERT_TRUE(waitFor([&] { return !client.isConnected(); }));
  EXPECT_TRUE(client.takeMessages().empty());
  broker = std::make_unique<test::MosquittoBroker>(folder.path(), port);
  ASSERT_TRUE(broker->start());
  ASSERT_TRUE(waitFor([&] { return client.isConnected(); })) << "did not reconnect";
  test::TestPublisher publisher(port);
  // The new broker knows nothing of the earlier subscription, since persistence is off, so this
  // arrives only if the client subscribes again after reconnecting.
  ASSERT_TRUE(publisher.publish(PushClient::topicFor(kAppId), R"({"title": "di nuovo", "message": "qui"})"));
  EXPECT_EQ(collect(client, 1), (std::vector<PushNotification>{{"di nuovo", "qui"}}));
}

TEST(PushClient, ABrokerThatIsDownAtStartIsJoinedOnceItRuns) {
  test::ScratchFolder folder("push-late");
  const int port = test::freePort();
  PushClient client;
  ScopedLogCapture log;
  // True means that the client is running and will keep trying, not that a broker was reached.
  ASSERT_TRUE(client.start(kAppId, "mqtt://127.0.0.1:" + std::to_string(port)));
  EXPECT_TRUE(client.isStarted());
  EXPECT_FALSE(client.isConnected());
  // Long enough for the client to fail while nothing listens on the port; the count below then
  // shows that this gave a single log line.
  std::this_thread::sleep_for(1500ms);
  test::MosquittoBroker broker(folder.path(), port);
  ASSERT_TRUE(broker.start());
  ASSERT_TRUE(waitFor([&] { return client.isConnected(); })) << "did not connect by itself";
  const auto entries = log->entries();
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                          [](const LogEntry& entry) { return entry.message.find("not reachable") != std::string::npos; }),
            1)
      << "the broker being away is logged once, not at every retry";
  test::TestPublisher publisher(port);
  ASSERT_TRUE(publisher.publish(PushClient::topicFor(kAppId), R"({"title": "t", "message": "m"})"));
  EXPECT_EQ(collect(client, 1), (std::vector<PushNotification>{{"t", "m"}}));
  EXPECT_TRUE(log->contains(LogLevel::Info, "push: connected to 127.0.0.1:" + std::to_string(port)));
  client.stop();
  EXPECT_FALSE(client.isStarted());
  EXPECT_FALSE(client.isConnected());
}

TEST(PushClient, WithoutABrokerItStaysOffWithOneLine) {
  ScopedLogCapture log;
  PushClient client;
  // Having no broker is a normal setup, not an error: start returns false without throwing, and
  // takeMessages can still be called.
  EXPECT_FALSE(client.start(kAppId, ""));
  EXPECT_FALSE(client.isStarted());
  EXPECT_TRUE(client.takeMessages().empty());
  EXPECT_EQ(log->entries().size(), 1u);
  EXPECT_TRUE(log->contains(LogLevel::Info, "push: no broker set, notifications are off"));
}

TEST(PushClient, TheTopicIsTheAppsOwnAndAnAppIdThatWouldWidenItIsRefused) {
  EXPECT_EQ(PushClient::topicFor("abc"), "zevarinte/abc/notifications");
  PushClient client;
  // In an MQTT topic '/' separates levels, and '#' and '+' are wildcards in a subscription, so
  // such an id would change which topics are matched. The exception leaves the client not started.
  for (const std::string appId : {"", "a/b", "#", "a+b"})
    EXPECT_THROW(client.start(appId, "mqtt://127.0.0.1:1"), std::invalid_argument) << appId;
  EXPECT_FALSE(client.isStarted());
}

TEST(PushClient, BrokerUrls) {
  struct Good {
    std::string url, host;
    int port;
  };
  // Without a port the MQTT default 1883 applies. The brackets around an IPv6 address are not part
  // of the host, and a lone trailing slash is accepted.
  for (const auto& [url, host, port] : std::vector<Good>{{"mqtt://localhost", "localhost", 1883},
                                                          {"mqtt://127.0.0.1:1884", "127.0.0.1", 1884},
                                                          {"mqtt://[::1]:1885/", "::1", 1885},
                                                          {"mqtt://broker.example:65535", "broker.example", 65535}}) {
    const auto broker = PushClient::parseBrokerUrl(url);
    EXPECT_EQ(broker.host, host) << url;
    EXPECT_EQ(broker.port, port) << url;
  }
  // A port must be a whole number from 1 to 65535, so 0, 65536 and 12x are refused, as is a colon
  // with nothing after it. User names and paths are refused, not ignored.
  for (const std::string bad : {"", "localhost:1883", "http://host", "mqtt://", "mqtt://host:", "mqtt://host:0",
                                "mqtt://host:65536", "mqtt://host:12x", "mqtt://[::1", "mqtt://[::1]x",
                                "mqtt://a b", "mqtt://user@host", "mqtt://host/path"})
    EXPECT_THROW(PushClient::parseBrokerUrl(bad), std::invalid_argument) << bad;
}

TEST(PushNotification, ParsesOnlyAnObjectWithATitleAndAMessage) {
  EXPECT_EQ(PushNotification::parse(R"({"title":"a","message":"b"})"), (PushNotification{"a", "b"}));
  // Surrounding spaces and unknown keys are accepted, and an empty title or message still counts
  // as present.
  EXPECT_EQ(PushNotification::parse(R"( {"title":"","message":"","x":[1]} )"), (PushNotification{"", ""}));
  // Bad input gives no value instead of an exception. The byte \xff can never occur in UTF-8, and
  // text after the closing brace spoils an otherwise good object.
  for (const std::string bad : {"", "null", "{}", R"({"title":"a"})", R"({"title":null,"message":"b"})",
                                R"({"title":"a","message":2})", R"(["title","message"])", "{\"title\":\"\xff\",\"message\":\"b\"}",
                                R"({"title":"a","message":"b"} trailing)"})
    EXPECT_FALSE(PushNotification::parse(bad).has_value()) << bad;
}

}  // namespace
}  // namespace zv
