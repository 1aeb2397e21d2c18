// The bad-network relay in front of the real show server: relays, drops, delays, and comes back.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "platform/net/FlakyProxy.h"
#include "showserver/ChildProcess.h"
#include "showserver/HttpClient.h"

namespace zv {
namespace {

using namespace std::chrono_literals;
using showserver::testing::HttpClient;
using showserver::testing::ServerProcess;

// Each test gets its own show server with the relay before it. Requests through via() pass the
// relay, while those to server.url() go around it and show what the server really holds.
class FlakyProxyTest : public ::testing::Test {
 protected:
  std::string via(const std::string& query) { return proxy.urlFor(server.url()) + "?" + query; }

  // Must stand before proxy, which reads its URL to find the port. Destruction runs the other way,
  // so the relay goes first.
  ServerProcess server{{"--memory"}, "flaky-proxy-server.log"};
  FlakyProxy proxy{FlakyProxy::loopbackPort(server.url())};
};

TEST_F(FlakyProxyTest, RelaysThenDropsThenRelaysAgain) {
  // Kept for the whole test so that its open connection is the one cut below; the temporary
  // clients each make a new one.
  HttpClient client;
  auto reply = client.get(via("get_value&key=STATUS"));
  ASSERT_FALSE(reply.transportError);
  EXPECT_EQ(reply.body, R"({"STATUS":"OK","VALUE":"NOT_STARTED"})");

  proxy.setDown(true);
  EXPECT_TRUE(client.get(via("increment_data&key=voto1_duca")).transportError) << "the kept-alive link is cut";
  EXPECT_TRUE(HttpClient().get(via("get_value&key=STATUS")).transportError) << "and a new one is refused";
  EXPECT_GE(proxy.connectionsCut() + proxy.connectionsRefused(), 2u);

  proxy.setDown(false);
  reply = client.get(via("increment_data&key=voto1_duca"));
  ASSERT_FALSE(reply.transportError);
  EXPECT_EQ(HttpClient().get(server.url() + "?get_votes&id=0").body,
            R"({"STATUS":"OK","VOTES":{"voto1_duca":1,"voto1_rigoletto":0}})")
      << "the vote sent while down never reached the server; the one after did";
}

// Answers held back by request: a status answer sent first arrives after a later one.
TEST_F(FlakyProxyTest, AnAnswerHeldBackArrivesAfterALaterOne) {
  // Only the status query is held, by 1.5 s; other requests get a delay of zero.
  proxy.setAnswerDelay([](const std::string& head) {
    return head.find("get_value&key=STATUS") != std::string::npos ? FlakyProxy::Delay(1500ms) : FlakyProxy::Delay(0);
  });
  std::promise<void> slowDone;
  auto slow = std::async(std::launch::async, [&] {
    HttpClient own;
    auto reply = own.get(via("get_value&key=STATUS"));
    slowDone.set_value();
    return reply;
  });
  // Gives the slow request time to reach the relay first, while leaving most of its 1.5 s to run.
  std::this_thread::sleep_for(100ms);
  HttpClient fast;
  ASSERT_FALSE(fast.get(via("get_value_hash&key=ITEMS_COLLECTED")).transportError);
  // A wait of 0 ms only asks whether the promise is set, without blocking.
  EXPECT_EQ(slowDone.get_future().wait_for(0ms), std::future_status::timeout) << "the held answer is still held";
  const auto reply = slow.get();
  EXPECT_FALSE(reply.transportError);
  // The fast answer, with its delay of zero, is not counted.
  EXPECT_EQ(proxy.answersDelayed(), 1u);
}

TEST(FlakyProxyAddress, StandsOnlyBeforeALoopbackServer) {
  EXPECT_EQ(FlakyProxy::loopbackPort("http://127.0.0.1:8080/server/index.php"), 8080);
  // A host other than loopback is rejected, and so is a URL that names no port.
  EXPECT_THROW(FlakyProxy::loopbackPort("http://192.0.2.1:8080/server/index.php"), std::invalid_argument);
  EXPECT_THROW(FlakyProxy::loopbackPort("http://127.0.0.1/server/index.php"), std::invalid_argument);
}

}  // namespace
}  // namespace zv
