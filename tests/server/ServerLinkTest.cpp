// The server manager over the real HTTP client against the real show server on loopback.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/FrameLoop.h"
#include "engine/World.h"
#include "platform/http/HttpClient.h"
#include "server/Globals.h"
#include "server/ServerManager.h"
#include "shared/Listen.h"
#include "shared/VotingFile.h"
#include "server/PhoneIdentity.h"
#include "showserver/ChildProcess.h"
#include "showserver/HttpClient.h"

namespace zv {
namespace {

using showserver::testing::ServerProcess;

// Passes every request to libcurl and notes when it left, in world time.
class RecordingTransport : public HttpTransport {
 public:
  explicit RecordingTransport(World& world) : world_(world) {}
  struct Sent {
    double time;
    std::string url;
  };
  std::vector<Sent> sent;

  void start(std::shared_ptr<HttpRequest> request) override {
    // Noted before the move below, which leaves request null.
    sent.push_back({world_.time(), request->url()});
    curl_.start(std::move(request));
  }
  // Pumping and counting go straight to curl, so frame() waits on the real transfers.
  void pump() override { curl_.pump(); }
  std::size_t inFlight() const override { return curl_.inFlight(); }

 private:
  World& world_;
  CurlTransport curl_;
};

class ServerLink : public ::testing::Test {
 protected:
  // The URL is a global that every manager here reads, so it is pointed at this test's server and
  // put back in TearDown for the tests that follow in the same process.
  void SetUp() override { Globals::SERVER_URL = server.url(); }
  void TearDown() override { Globals::SERVER_URL = std::string(Globals::kDefaultServerUrl); }

  // Each manager gets its own ServerData and its own event channels. Two managers in one world
  // therefore learn of each other's actions through the server alone, as two devices would.
  ServerManager& addManager(const std::string& name, bool pollOnStart) {
    World::ConstructionScope scope(world);
    auto& object = world.createObject(name);
    auto& manager = object.addComponent<ServerManager>();
    manager.ServerData = std::make_shared<ServerData>(loadVotingFile(defaultVotingFile()));
    manager.PollOnStart = pollOnStart;
    manager.OnServerStatusChanged = std::make_shared<GameEvent>();
    manager.OnServerRequestError = std::make_shared<GameEvent>();
    manager.OnServerItemsRequestSuccessful = std::make_shared<GameEvent>();
    return manager;
  }

  // The listener lives as long as the world, longer than the locals the tests capture by
  // reference; that holds because frames are run from within the test body.
  void listen(const std::shared_ptr<GameEvent>& channel, std::function<void()> response) {
    World::ConstructionScope scope(world);
    auto& listener = world.createObject("listener").addComponent<GameEventListener>();
    listener.Event = channel;
    listener.Response.add(std::move(response));
  }

  // Waits for the answers in flight, then runs a frame of 1/60 s that processes them: every answer
  // arrives within one frame of its request, as on a fast network, whatever the machine's speed.
  void frame() {
    // This limit is real time, unlike world.time(), which stands still while the loop waits.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (client.inFlight() > 0 && std::chrono::steady_clock::now() < giveUp) {
      client.pump();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(client.inFlight(), 0u) << "the server did not answer within 5 s";
    world.advance(1.0 / 60.0);
  }
  void runUntil(double time) {
    while (world.time() < time - 1e-9) frame();
  }

  // Declared first, so the server is running before the world and client exist and is stopped
  // after they are gone.
  ServerProcess server{{"--memory"}, "server-link-test-server.log"};
  World world;
  // Kept as a member as well as handed to the client, so that tests can read the list of sent
  // requests.
  std::shared_ptr<RecordingTransport> transport = std::make_shared<RecordingTransport>(world);
  HttpClient& client = HttpClient::install(world, transport);
};

TEST_F(ServerLink, APollingManagerAnnouncesEachStatusChangeOnce) {
  auto& phone = addManager("Phone", true);
  auto& console = addManager("Console", false);
  std::vector<ServerStatus> announced;
  listen(phone.OnServerStatusChanged, [&] { announced.push_back(phone.ServerData->ServerStatus); });

  runUntil(1.5);
  // Polls leave at whole seconds and the writes fall halfway between: this one is seen at t = 2,
  // the repeated VOTING1 at t = 3 and OK at t = 4. Three writes thus give two announcements, since
  // the second changes nothing.
  console.OnServerChangeStatus("VOTING1");
  runUntil(2.5);
  console.OnServerChangeStatus("VOTING1");
  runUntil(3.5);
  console.OnServerChangeStatus("OK");
  runUntil(5.5);

  EXPECT_EQ(announced, (std::vector<ServerStatus>{ServerStatus::Voting1, ServerStatus::Ok}));
  EXPECT_EQ(phone.ServerData->ServerStatus, ServerStatus::Ok);
  // The console does not poll, so the status queries found here are the phone's.
  std::vector<double> polls;
  for (const auto& sent : transport->sent) {
    if (sent.url == server.url() + "?get_value&key=STATUS") polls.push_back(sent.time);
  }
  ASSERT_EQ(polls.size(), 6u);  // t = 0 to 5
  // A request can leave only when a frame runs, so a gap may be off by up to one frame.
  for (std::size_t i = 1; i < polls.size(); ++i) EXPECT_NEAR(polls[i] - polls[i - 1], 1.0, 1.0 / 60.0 + 1e-6);
}

TEST_F(ServerLink, CluesWaitFlagAndVotesRoundTrip) {
  auto& phone = addManager("Phone", false);
  auto& console = addManager("Console", false);
  int itemsAnswers = 0;
  listen(phone.OnServerItemsRequestSuccessful, [&] { ++itemsAnswers; });

  // Requests in flight together may arrive in any order: the first clue goes alone.
  phone.OnServerItemAcquired(7);
  frame();
  phone.OnServerItemAcquired(3);
  // Clue 7 is already held from the frame before, so the order in which these two arrive does not
  // matter: the list ends as 7, 3 either way.
  phone.OnServerItemAcquired(7);
  console.OnServerStartWaitingForAudio();
  phone.OnServerVoteForName("voto1_duca");
  phone.OnServerVoteForName("voto1_duca");
  phone.OnServerVoteForName("voto1_rigoletto");
  // The writes must be answered before the reads below go out, or a read could overtake them.
  frame();
  phone.OnServerItemsRequest();
  phone.OnServerVotesRequest(0);
  frame();
  EXPECT_EQ(itemsAnswers, 1);
  EXPECT_EQ(phone.ServerData->InvestigationItems, (std::vector<std::int32_t>{7, 3}));
  EXPECT_TRUE(phone.ServerData->Wait);
  // This phone has no PhoneId, so its votes are not merged: two for the first name and one for the
  // second all count.
  EXPECT_EQ(phone.ServerData->VotingGroup[0].Element[0].Result, 2);
  EXPECT_EQ(phone.ServerData->VotingGroup[0].Element[1].Result, 1);

  console.OnServerStopWaitingForAudio();
  console.OnServerReset();
  frame();
  phone.OnServerItemsRequest();
  phone.OnServerVotesRequest(0);
  frame();
  EXPECT_TRUE(phone.ServerData->InvestigationItems.empty());
  EXPECT_FALSE(phone.ServerData->Wait);
  // The count went from 2 to 0, so an answer replaces the stored result rather than adding to it.
  EXPECT_EQ(phone.ServerData->VotingGroup[0].Element[0].Result, 0);
}

// The phone's manager sends its id with every request: its repeated votes count once, and the
// server counts it as one phone; the console sends none, so its votes count each time.
TEST_F(ServerLink, APhonesIdGoesWithEveryRequestAndItsRepeatedVotesCountOnce) {
  auto& phone = addManager("Phone", false);
  auto& console = addManager("Console", false);
  phone.PhoneId = PhoneIdentity::Make();
  phone.OnServerStatusRequest();
  phone.OnServerVoteForName("voto1_duca");
  // Lets the first vote land alone; sent together with the next ones, either name could arrive
  // first and be the one that counts.
  frame();
  phone.OnServerVoteForName("voto1_rigoletto");
  phone.OnServerVoteForName("voto1_duca");
  console.OnServerVoteForName("voto1_rigoletto");
  frame();
  console.OnServerVoteForName("voto1_rigoletto");
  frame();
  phone.OnServerVotesRequest(0);
  frame();
  // The phone's first vote stands, and its later ones, even for the other name, add nothing: 1 for
  // the first. The console's two votes make 2 for the second.
  EXPECT_EQ(phone.ServerData->VotingGroup[0].Element[0].Result, 1);
  EXPECT_EQ(phone.ServerData->VotingGroup[0].Element[1].Result, 2);
  // Asks the server directly, outside the world and its managers. VOTED is keyed by the group's
  // index as text.
  auto body = nlohmann::json::parse(showserver::testing::HttpClient().get(server.url() + "?get_presence").body);
  EXPECT_EQ(body["PHONES"], 1);
  EXPECT_EQ(body["VOTED"]["0"], 1);
}

TEST_F(ServerLink, ARefusedRequestIsIgnoredAndADeadServerIsATransportFailure) {
  auto& phone = addManager("Phone", false);
  int errors = 0;
  listen(phone.OnServerRequestError, [&] { ++errors; });
  ScopedLogCapture log;

  phone.OnServerRequest(server.url() + "?no_such_operation");
  frame();
  EXPECT_EQ(errors, 0) << "an answer with an HTTP error code is still an answer";
  EXPECT_EQ(phone.ServerData->ServerStatus, ServerStatus::NotStarted);

  server.process().signal(SIGKILL);
  // Waits until the process has really ended, so that the next request cannot still reach it.
  server.process().wait();
  phone.OnServerStatusRequest();
  frame();
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(log->contains(LogLevel::Warning, "failed"));
}

// Uses no fixture, so it sets up the server, the URL and the world itself. World time here follows
// the real clock, so the test takes as long as the loop runs.
TEST(ServerLinkRealTime, AShowSceneOnTheRealClockFollowsTheServer) {
  ServerProcess server({"--memory"}, "server-link-test-server.log");
  Globals::SERVER_URL = server.url();
  World world(std::make_shared<RealClock>());
  HttpClient::installCurl(world);
  auto& manager = world.createObject("ServerManager").addComponent<ServerManager>();
  manager.ServerData = std::make_shared<ServerData>();
  manager.OnServerStatusChanged = std::make_shared<GameEvent>();
  int changes = 0;
  test::listen(manager.object(), manager.OnServerStatusChanged, [&] { ++changes; });
  auto& console = world.createObject("Console").addComponent<ServerManager>();
  console.PollOnStart = false;

  bool written = false;
  // The status is written just after 0.5 s and the loop runs to 2.3 s, which leaves room for the
  // polls near 1 s and 2 s. Both may see the same status, yet one change is expected. The flag is
  // needed because afterFrame runs after every frame and would otherwise repeat the write.
  FrameLoop(world).run({.runFor = 2.3, .afterFrame = [&] {
                          if (!written && world.time() > 0.5) {
                            console.OnServerChangeStatus("INVESTIGATION1");
                            written = true;
                          }
                        }});
  // Put back by hand, as there is no TearDown here to do it.
  Globals::SERVER_URL = std::string(Globals::kDefaultServerUrl);
  EXPECT_EQ(manager.ServerData->ServerStatus, ServerStatus::Investigation1);
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace zv
