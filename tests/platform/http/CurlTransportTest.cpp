/*
 * Runs the curl-backed HTTP client against a listener on the same machine that answers only when a
 * test tells it to. A typical test sends a request, runs frames until the server has it, replies
 * or hangs up by request index, and runs frames again until the request is done. The index counts
 * arrivals at that server, so tests wait for a request to arrive before they use its number. The
 * world's clock is virtual while the transfers take real time, which is why waiting is done by
 * runFramesUntil.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/World.h"
#include "platform/http/HttpClient.h"
#include "platform/http/ReconnectPause.h"
#include "platform/http/LoopbackServer.h"
#include "platform/http/Pumping.h"
#include "platform/http/ScriptedTransport.h"

namespace zv {
namespace {

using testing::LoopbackServer;
using testing::runFramesUntil;

// Sends GETs from routines and notes the order in which their answers arrive.
class Fetcher : public Component {
 public:
  // Filled when a routine resumes, so the order is that of completion and not of sending.
  std::vector<std::string> arrived;
  std::vector<std::string> failures;

  void fetch(std::string url) { startRoutine(fetching(std::move(url))); }

 private:
  // The URL is taken by value so that the coroutine keeps its own copy; a reference could dangle
  // once the routine is suspended at co_await.
  Routine fetching(std::string url) {
    auto request = world().service<HttpClient>()->get(url);
    co_await request;
    arrived.push_back(request->url());
    // Failed requests are in arrived as well; this list holds only their reasons.
    if (request->transportError()) failures.push_back(request->error());
  }
};

class CurlClient : public ::testing::Test {
 protected:
  // Must stand before client, whose initialiser installs into this world.
  World world;
  HttpClient& client = HttpClient::installCurl(world);

  std::shared_ptr<HttpRequest> fetch(const std::string& url) {
    auto request = client.get(url);
    EXPECT_TRUE(runFramesUntil(world, [&] { return request->isDone(); })) << url;
    return request;
  }
  // The count is a total since the server started, so a later wait in the same test must ask for a
  // higher number.
  bool waitForRequests(const LoopbackServer& server, std::size_t count) {
    return runFramesUntil(world, [&] { return server.requestCount() >= count; });
  }
};

TEST_F(CurlClient, DeliversStatusHeadersAndBodyBytes) {
  LoopbackServer server;
  auto request = client.get(server.url("/server/index.php?get_value&key=STATUS"));
  ASSERT_TRUE(waitForRequests(server, 1));
  EXPECT_EQ(server.targets().at(0), "/server/index.php?get_value&key=STATUS");
  // The length is given because the body holds a zero byte, at which a plain C string would end.
  // The 7 bytes finish with 0xff at index 6.
  const std::string body("\x89PNG\0\x01\xff", 7);
  server.reply(0, LoopbackServer::response(200, body, "Content-Type: image/png\r\nLast-Modified: yesterday\r\n"));
  ASSERT_TRUE(runFramesUntil(world, [&] { return request->isDone(); }));

  EXPECT_FALSE(request->transportError());
  EXPECT_EQ(request->statusCode(), 200);
  EXPECT_EQ(request->text(), body);
  ASSERT_EQ(request->bytes().size(), 7u);
  EXPECT_EQ(request->bytes()[6], std::byte{0xff});
  // Names are asked for in other letter cases than they were sent, so the lookup has to ignore
  // case.
  EXPECT_EQ(request->header("content-type").value_or(""), "image/png");
  EXPECT_EQ(request->header("LAST-MODIFIED").value_or(""), "yesterday");
  EXPECT_FALSE(request->header("ETag").has_value());
}

TEST_F(CurlClient, AnHttpErrorPageIsAnAnswerNotATransportFailure) {
  LoopbackServer server;
  auto request = client.get(server.url("/missing"));
  ASSERT_TRUE(waitForRequests(server, 1));
  server.reply(0, LoopbackServer::response(404, "<html><body>Not Found</body></html>"));
  ASSERT_TRUE(runFramesUntil(world, [&] { return request->isDone(); }));
  EXPECT_FALSE(request->transportError());
  EXPECT_EQ(request->statusCode(), 404);
  EXPECT_EQ(request->text(), "<html><body>Not Found</body></html>");
}

TEST_F(CurlClient, AnswersReachRoutinesInTheOrderTheyComplete) {
  LoopbackServer server;
  auto& fetcher = world.createObject("fetcher").addComponent<Fetcher>();
  fetcher.fetch(server.url("/first"));
  // Only once /first has arrived is it sure to be request 0. Sent together, the two could arrive
  // either way round.
  ASSERT_TRUE(waitForRequests(server, 1));
  fetcher.fetch(server.url("/second"));
  ASSERT_TRUE(waitForRequests(server, 2));

  // Answered in reverse: /second completes a whole wait before /first gets its reply.
  server.reply(1, LoopbackServer::response(200, "2"));
  ASSERT_TRUE(runFramesUntil(world, [&] { return fetcher.arrived.size() == 1; }));
  server.reply(0, LoopbackServer::response(200, "1"));
  ASSERT_TRUE(runFramesUntil(world, [&] { return fetcher.arrived.size() == 2; }));
  EXPECT_EQ(fetcher.arrived, (std::vector<std::string>{server.url("/second"), server.url("/first")}));
}

TEST_F(CurlClient, ManyRequestsInFlightAtOnce) {
  LoopbackServer server;
  std::vector<std::shared_ptr<HttpRequest>> requests;
  for (int i = 0; i < 40; ++i) requests.push_back(client.get(server.url("/n" + std::to_string(i))));
  ASSERT_TRUE(waitForRequests(server, 40));
  // Nothing has been answered yet, so all 40 are open at the same time.
  EXPECT_EQ(client.inFlight(), 40u);
  auto targets = server.targets();
  // Arrival order may differ from sending order, so each reply carries its own target as the body.
  // If /n7 arrives first, reply 0 says "/n7", and the check below still finds it at requests[7].
  for (std::size_t i = 0; i < targets.size(); ++i) server.reply(i, LoopbackServer::response(200, targets[i]));
  ASSERT_TRUE(runFramesUntil(world, [&] { return client.inFlight() == 0; }));
  for (int i = 0; i < 40; ++i) {
    EXPECT_TRUE(requests[i]->isDone());
    EXPECT_EQ(requests[i]->text(), "/n" + std::to_string(i));
  }
}

TEST_F(CurlClient, TransportFailures) {
  LoopbackServer server;
  auto hungUp = client.get(server.url("/hang-up"));
  ASSERT_TRUE(waitForRequests(server, 1));
  server.hangUp(0);
  int closedPort = 0;
  {
    // Lives just long enough to learn a port number; once it has gone out of scope, connecting
    // there should be refused.
    LoopbackServer gone;
    closedPort = gone.port();
  }
  auto refused = fetch("http://127.0.0.1:" + std::to_string(closedPort) + "/server/index.php");
  // The last two never get as far as a server: one has a scheme that is not HTTP, the other a
  // space in its host name.
  auto notHttp = fetch("file:///etc/hostname");
  auto malformed = fetch("http://exa mple/");
  ASSERT_TRUE(runFramesUntil(world, [&] { return hungUp->isDone(); }));

  for (const auto& request : {hungUp, refused, notHttp, malformed}) {
    EXPECT_TRUE(request->transportError()) << request->url();
    EXPECT_FALSE(request->error().empty()) << request->url();
    // Without an HTTP answer the status stays 0, which tells this from an error page such as a
    // 404.
    EXPECT_EQ(request->statusCode(), 0) << request->url();
    EXPECT_TRUE(request->text().empty()) << request->url();
  }
}

// A dropped connection holds the next request back for a moment (a random part of a second, at
// least ReconnectPause::kShortest), then it goes and is answered.
TEST_F(CurlClient, AfterADroppedConnectionTheNextRequestWaitsAMomentThenGoes) {
  LoopbackServer server;
  auto dropped = client.get(server.url("/dropped"));
  ASSERT_TRUE(waitForRequests(server, 1));
  server.hangUp(0);
  ASSERT_TRUE(runFramesUntil(world, [&] { return dropped->isDone(); }));
  ASSERT_TRUE(dropped->transportError());

  auto next = client.get(server.url("/next"));
  // Ends 10 ms before the shortest possible pause, so that a last frame running a little late does
  // not fall into the time when sending is allowed.
  auto heldUntil = std::chrono::steady_clock::now() + ReconnectPause::kShortest - std::chrono::milliseconds(10);
  // The condition looks at the clock alone. The frames still run, so the client has every chance
  // to send too early.
  runFramesUntil(world, [&] { return std::chrono::steady_clock::now() >= heldUntil; });
  EXPECT_EQ(server.requestCount(), 1u) << "the next request went out at once";
  // A request held back already counts as in flight.
  EXPECT_EQ(client.inFlight(), 1u);
  ASSERT_TRUE(waitForRequests(server, 2));
  server.reply(1, LoopbackServer::response(200, "back"));
  ASSERT_TRUE(runFramesUntil(world, [&] { return next->isDone(); }));
  EXPECT_EQ(next->text(), "back");
}

TEST(CurlClientLimits, ASilentServerTimesOutAsATransportFailure) {
  World world;
  auto& client = HttpClient::installCurl(world, {.requestLimit = std::chrono::milliseconds(300)});
  LoopbackServer server;
  auto request = client.get(server.url("/silent"));
  ASSERT_TRUE(runFramesUntil(world, [&] { return server.requestCount() == 1; }));
  // 0.1 s of world time is less than the limit of 0.3 s, so the request must still be open.
  world.runFor(0.1);
  EXPECT_FALSE(request->isDone());
  ASSERT_TRUE(runFramesUntil(world, [&] { return request->isDone(); }));
  EXPECT_TRUE(request->transportError());
  EXPECT_NE(request->error().find("timed out"), std::string::npos) << request->error();
}

TEST(CurlClientLimits, AnOversizedAnswerIsCutOff) {
  World world;
  auto& client = HttpClient::installCurl(world, {.maxBodyBytes = 1000});
  LoopbackServer server;
  auto request = client.get(server.url("/big"));
  ASSERT_TRUE(runFramesUntil(world, [&] { return server.requestCount() == 1; }));
  // 5000 bytes against a limit of 1000: the request fails although the server said 200.
  server.reply(0, LoopbackServer::response(200, std::string(5000, 'x')));
  ASSERT_TRUE(runFramesUntil(world, [&] { return request->isDone(); }));
  EXPECT_TRUE(request->transportError());
  EXPECT_NE(request->error().find("larger than 1000"), std::string::npos) << request->error();
}

// The answer is what the server sent, whatever its code: a redirect is not followed.
TEST_F(CurlClient, ARedirectIsTheAnswerItself) {
  LoopbackServer server;
  for (int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    // Taken before the request is sent, this is the index it will get: 0 for status 301, 1 for 302
    // and so on, as one server serves the whole loop.
    const std::size_t index = server.requestCount();
    auto request = client.get(server.url("/server/index.php?get_value&key=STATUS"));
    ASSERT_TRUE(waitForRequests(server, index + 1));
    const std::string body = R"({"STATUS":"OK","VALUE":"VOTING1"})";
    server.reply(index, LoopbackServer::response(status, body, "Location: /elsewhere\r\n"));
    ASSERT_TRUE(runFramesUntil(world, [&] { return request->isDone(); }));
    EXPECT_FALSE(request->transportError());
    EXPECT_EQ(request->statusCode(), status);
    EXPECT_EQ(request->text(), body);
    EXPECT_EQ(request->header("Location").value_or(""), "/elsewhere");
    // Gives a followed redirect some frames to reach the server, where it would raise the count.
    for (int frame = 0; frame < 10; ++frame) world.advance(1.0 / 60.0);
    EXPECT_EQ(server.requestCount(), index + 1) << "the redirect was followed";
  }
}

TEST(CurlClientLifetime, AClientThatGoesAwayFailsItsRequestsInFlight) {
  LoopbackServer server;
  {
    World world;
    HttpClient::installCurl(world);
    auto& fetcher = world.createObject("fetcher").addComponent<Fetcher>();
    fetcher.fetch(server.url("/replaced"));
    ASSERT_TRUE(runFramesUntil(world, [&] { return server.requestCount() == 1; }));
    // Installing another client replaces the curl one while its request is still unanswered.
    HttpClient::install(world, std::make_shared<ScriptedTransport>());
    // One frame is enough for the waiting routine to resume and note the failure.
    world.advance(1.0 / 60.0);
    EXPECT_EQ(fetcher.arrived, std::vector<std::string>{server.url("/replaced")}) << "the waiting routine is told";
    EXPECT_EQ(fetcher.failures, std::vector<std::string>{"HTTP client shut down"});
  }
  // A world that ends with a request in flight and its routine waiting ends cleanly.
  World world;
  // The world is declared after the server and so destroyed before it, with the server still there
  // and the request unanswered.
  HttpClient::installCurl(world);
  world.createObject("fetcher").addComponent<Fetcher>().fetch(server.url("/left"));
  // The count is 2 because the same server also took /replaced.
  ASSERT_TRUE(runFramesUntil(world, [&] { return server.requestCount() == 2; }));
}

}  // namespace
}  // namespace zv
