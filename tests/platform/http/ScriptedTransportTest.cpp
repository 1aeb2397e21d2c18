/*
 * Drives an HttpClient over a ScriptedTransport, so no network is involved and an answer comes
 * only when the test scripts it. A request reaches the transport as soon as it is sent, its answer
 * is held there, and the next world.advance completes it and resumes the routine awaiting it. The
 * tests therefore send, answer, advance and then check; a check placed before the advance shows
 * that nothing completed early.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/World.h"
#include "platform/http/HttpClient.h"
#include "platform/http/ScriptedTransport.h"

namespace zv {
namespace {

// Notes, for each answer, the URL and the frame in which its routine resumed.
class Fetcher : public Component {
 public:
  struct Arrival {
    std::string url;
    long frame;
    bool failed;
  };
  std::vector<Arrival> arrived;

  void fetch(std::string url) { startRoutine(fetching(std::move(url))); }

 private:
  // The URL is taken by value so that the coroutine keeps its own copy across the suspension. A
  // failed request resumes the routine too, which is why the failure is recorded as a flag.
  Routine fetching(std::string url) {
    auto request = world().service<HttpClient>()->get(url);
    co_await request;
    arrived.push_back({request->url(), world().frameCount(), request->transportError()});
  }
};

class Scripted : public ::testing::Test {
 protected:
  // The order of these members matters: the client is installed into the world with the transport,
  // and the fetcher is created in the world, so both must come later.
  World world;
  std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
  HttpClient& client = HttpClient::install(world, transport);
  Fetcher& fetcher = world.createObject("fetcher").addComponent<Fetcher>();
};

TEST_F(Scripted, AnswersInAnyOrderReachRoutinesAtTheNextFrameInAnsweringOrder) {
  fetcher.fetch("http://h/a");
  fetcher.fetch("http://h/b");
  fetcher.fetch("http://h/c");
  EXPECT_EQ(transport->sentUrls(), (std::vector<std::string>{"http://h/a", "http://h/b", "http://h/c"}));
  world.advance(0.1);
  EXPECT_TRUE(fetcher.arrived.empty());

  transport->answerOk(2, "{}");  // c
  transport->fail(0);            // a
  // Answered requests still count as in flight until a frame delivers them, so two answers out of
  // three leave the count at 3.
  EXPECT_EQ(client.inFlight(), 3u);
  EXPECT_TRUE(fetcher.arrived.empty()) << "nothing completes before the next frame";
  world.advance(0.1);
  ASSERT_EQ(fetcher.arrived.size(), 2u);
  EXPECT_EQ(fetcher.arrived[0].url, "http://h/c");
  EXPECT_FALSE(fetcher.arrived[0].failed);
  EXPECT_EQ(fetcher.arrived[1].url, "http://h/a");
  EXPECT_TRUE(fetcher.arrived[1].failed);
  EXPECT_EQ(fetcher.arrived[0].frame, world.frameCount());

  ASSERT_EQ(transport->waiting().size(), 1u);
  EXPECT_EQ(transport->waiting()[0]->url(), "http://h/b");
  // The index counts the requests still waiting, not all those sent: b went out second but is now
  // at 0, so 1 is past the end.
  EXPECT_THROW(transport->answerOk(1, "{}"), std::out_of_range);
}

TEST_F(Scripted, AResponderAnswersAsRequestsGoOut) {
  transport->setResponder([](const std::string& url) -> std::optional<HttpResponse> {
    // No value leaves the request waiting, so it stays in flight while the other completes.
    if (url.ends_with("/slow")) return std::nullopt;
    return HttpResponse::answer(200, "for " + url);
  });
  auto quick = client.get("http://h/quick");
  auto slow = client.get("http://h/slow");
  world.advance(0.1);
  EXPECT_TRUE(quick->isDone());
  EXPECT_EQ(quick->text(), "for http://h/quick");
  EXPECT_FALSE(slow->isDone());
  EXPECT_EQ(client.inFlight(), 1u);
}

// A slow server on the virtual clock: each answer arrives in the first frame at or past its delay.
TEST_F(Scripted, DelayedAnswersArriveWhenDueAndNeverMeansNever) {
  auto timed = std::make_shared<ScriptedTransport>([this] { return world.time(); });
  HttpClient& slowClient = HttpClient::install(world, timed);
  timed->setDelayedResponder([](const std::string& url) -> std::optional<ScriptedTransport::Delayed> {
    if (url.ends_with("/hung")) return std::nullopt;
    // The delay is in seconds of world time. The late request is sent at 0 and due at 1.5, so the
    // frame at 1.4 passes it by.
    return ScriptedTransport::Delayed{HttpResponse::answer(200, url), url.ends_with("/late") ? 1.5 : 0.0};
  });
  auto late = slowClient.get("http://h/late");
  auto now = slowClient.get("http://h/now");
  auto hung = slowClient.get("http://h/hung");
  world.advance(0.1);
  EXPECT_TRUE(now->isDone());
  EXPECT_FALSE(late->isDone());
  world.advance(1.3);  // 1.4 s: not yet
  EXPECT_FALSE(late->isDone());
  world.advance(0.1);
  EXPECT_TRUE(late->isDone());
  EXPECT_EQ(late->text(), "http://h/late");
  world.runFor(60.0);
  EXPECT_FALSE(hung->isDone());
  EXPECT_EQ(slowClient.inFlight(), 1u);
  // A request the responder left alone can still be answered by hand. The delay runs from this
  // call: 0.4 s later it is not due, at 0.6 s it is.
  timed->answerAfter(hung, HttpResponse::failure("reset"), 0.5);
  world.advance(0.4);
  EXPECT_FALSE(hung->isDone());
  world.advance(0.2);
  EXPECT_TRUE(hung->transportError());
  // A plain responder takes over from the delayed one.
  timed->setResponder([](const std::string&) { return std::optional<HttpResponse>(HttpResponse::answer(200, "plain")); });
  auto plain = slowClient.get("http://h/late");
  world.advance(0.1);
  ASSERT_TRUE(plain->isDone());
  EXPECT_EQ(plain->text(), "plain");
  EXPECT_THROW(transport->setDelayedResponder(nullptr), std::logic_error);  // no clock to wait on
}

TEST_F(Scripted, ARequestGoesOutOnlyOnce) {
  auto request = std::make_shared<HttpRequest>("http://h/once");
  EXPECT_FALSE(request->isSent());
  client.send(request);
  EXPECT_TRUE(request->isSent());
  // The second send throws before the transport sees the request, so the sent count stays at 1.
  EXPECT_THROW(client.send(request), std::logic_error);
  EXPECT_EQ(transport->sentCount(), 1u);
}

TEST_F(Scripted, InstallingAgainReplacesTheClientAndItsPump) {
  auto old = client.get("http://h/old");
  auto replacement = std::make_shared<ScriptedTransport>();
  HttpClient& fresh = HttpClient::install(world, replacement);
  EXPECT_EQ(world.service<HttpClient>(), &fresh);
  auto request = fresh.get("http://h/new");
  replacement->answerOk(0, "new");
  world.advance(0.1);
  EXPECT_TRUE(request->isDone());
  EXPECT_EQ(replacement->sentUrls(), std::vector<std::string>{"http://h/new"});
}

}  // namespace
}  // namespace zv
