// The house scene over the real HTTP client against the real show server on loopback, on the
// virtual clock: every panel as the show's statuses, clues and votes arrive, the server going away
// and coming back, and nothing but reads on the wire.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "app/screens/VotePercentages.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "house/HouseScene.h"
#include "house/HouseScreen.h"
#include "house/HouseTexts.h"
#include "platform/http/HttpClient.h"
#include "server/Globals.h"
#include "shared/ClueType.h"
#include "shared/ServerData.h"
#include "shared/VotingFile.h"
#include "showserver/ChildProcess.h"
#include "showserver/HttpClient.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace zv {
namespace {

using showserver::testing::ChildProcess;

// Passes every request to libcurl and keeps its URL.
class RecordingTransport : public HttpTransport {
 public:
  std::vector<std::string> sent;
  void start(std::shared_ptr<HttpRequest> request) override {
    sent.push_back(request->url());
    curl_.start(std::move(request));
  }
  void pump() override { curl_.pump(); }
  std::size_t inFlight() const override { return curl_.inFlight(); }

 private:
  CurlTransport curl_;
};

// zevarinte-server on a port of the test's choosing, so that it can come back on the same one.
class Server {
 public:
  explicit Server(int port) : port_(port) { start(); }
  void start() {
    process_ = std::make_unique<ChildProcess>(ZEVARINTE_SERVER_BIN,
                                              std::vector<std::string>{"--memory", "--listen", "127.0.0.1:" + std::to_string(port_)},
                                              "house-server-test-server.log");
    auto line = process_->readLine();
    if (!line || !line->starts_with("listening on ")) throw std::runtime_error("the server did not start");
  }
  void stop() {
    process_->signal(SIGTERM);
    process_->wait();
    process_.reset();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/server/index.php"; }
  // An operator's request from the test, as the console sends it.
  void ask(const std::string& query, const std::string& phone = "") {
    std::vector<std::string> headers;
    if (!phone.empty()) headers.push_back("X-Zevarinte-Phone: " + std::string(32 - phone.size(), '0') + phone);
    auto reply = http_.get(url() + "?" + query, headers);
    ASSERT_FALSE(reply.transportError) << query;
    ASSERT_NE(reply.body.find("\"OK\""), std::string::npos) << query << ": " << reply.body;
  }

 private:
  int port_;
  std::unique_ptr<ChildProcess> process_;
  showserver::testing::HttpClient http_;
};

class HouseServer : public ::testing::Test {
 protected:
  void SetUp() override {
    Globals::SERVER_URL = server.url();
    HttpClient::install(world, transport);
    World::ConstructionScope scope(world);
    screen = &buildHouseScene(world, {state, "http://127.0.0.1:8080/", 2.0});
  }
  void TearDown() override { Globals::SERVER_URL = std::string(Globals::kDefaultServerUrl); }

  // Each frame waits for the answers in flight (up to a second of real time: against a stopped
  // server they fail at once), so that the virtual clock sees a fast network on any machine.
  void run(double seconds) {
    const double end = world.time() + seconds;
    while (world.time() < end - 1e-9) {
      auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
      while (client().inFlight() > 0 && std::chrono::steady_clock::now() < giveUp) {
        client().pump();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      world.advance(1.0 / 30.0);
    }
  }
  HttpClient& client() { return *world.service<HttpClient>(); }
  bool showing(const Object* panel) const { return panel && panel->activeInHierarchy(); }
  static std::string text(const Text* label) { return label ? label->text : "<none>"; }
  HouseView& view() { return screen->View; }

  Server server{showserver::testing::freePort()};
  World world;
  std::shared_ptr<RecordingTransport> transport = std::make_shared<RecordingTransport>();
  std::shared_ptr<ServerData> state = std::make_shared<ServerData>(loadVotingFile(defaultVotingFile()));
  HouseScreen* screen = nullptr;
};

TEST_F(HouseServer, FollowsAShowOnTheRealServerAndOnlyReads) {
  run(1.5);
  EXPECT_TRUE(showing(view().join.root));
  EXPECT_EQ(text(view().join.title), HouseTexts::kBeforeTheShow);
  // The house itself is no phone: nobody is online yet.
  EXPECT_EQ(text(view().join.phones), "0 telefoni collegati");
  for (const char* phone : {"a1", "b2", "c3"}) server.ask("get_value&key=STATUS", phone);
  run(1.0);
  EXPECT_EQ(text(view().join.phones), "3 telefoni collegati");

  server.ask("send_data&key=STATUS&value=INVESTIGATION1");
  server.ask("add_to_set&value=7");
  server.ask("add_to_set&value=12");
  run(1.0);
  ASSERT_TRUE(showing(view().clues.root));
  EXPECT_EQ(text(view().clues.count), "2");
  EXPECT_EQ(text(view().clues.latest[0].title), world.assets().load<ClueType>("Clues/12")->Name);
  EXPECT_EQ(text(view().clues.latest[1].title), world.assets().load<ClueType>("Clues/7")->Name);
  EXPECT_FALSE(showing(view().clues.latest[2].root));
  server.ask("set_wait_yes");
  run(1.0);
  EXPECT_TRUE(showing(view().clues.wait));
  server.ask("set_wait_no");
  run(1.0);
  EXPECT_FALSE(showing(view().clues.wait));

  server.ask("send_data&key=STATUS&value=VOTING1");
  // Four phones vote; the first votes twice, which counts once.
  const std::pair<const char*, const char*> votes[] = {
      {"voto1_duca", "a1"}, {"voto1_duca", "b2"}, {"voto1_duca", "c3"}, {"voto1_rigoletto", "d4"}, {"voto1_rigoletto", "a1"}};
  for (const auto& [key, phone] : votes) server.ask(std::string("increment_data&key=") + key, phone);
  run(1.0 + HouseScreen::kBarSeconds + 0.2);
  ASSERT_TRUE(showing(view().vote.root));
  const VoteShares shares = voteShares(3, 1);
  EXPECT_NEAR(view().vote.options[0].bar->fillAmount, shares.share0, 1e-5);
  EXPECT_EQ(text(view().vote.options[0].percent), std::to_string(shares.percent0) + "%");
  EXPECT_EQ(text(view().vote.counts), "4 voti · 4 telefoni hanno votato");

  server.ask("send_data&key=STATUS&value=OK");
  run(1.0);
  ASSERT_TRUE(showing(view().reveal.root));
  EXPECT_EQ(text(view().reveal.name), "Il Duca");

  // The second vote ties: Rigoletto's, as the console plays it.
  run(HouseStage::kRevealSeconds);
  server.ask("send_data&key=STATUS&value=VOTING2");
  server.ask("increment_data&key=voto2_duca");
  server.ask("increment_data&key=voto2_rigoletto");
  run(1.0);
  server.ask("send_data&key=STATUS&value=OK");
  run(1.0);
  ASSERT_TRUE(showing(view().reveal.root));
  EXPECT_EQ(text(view().reveal.name), "Rigoletto il buffone");
  EXPECT_EQ(text(view().reveal.kicker), HouseTexts::kTieKicker);

  ASSERT_FALSE(transport->sent.empty());
  for (const auto& url : transport->sent) {
    EXPECT_TRUE(url == server.url() + "?inv_result" || url == server.url() + "?get_presence") << url;
  }
}

TEST_F(HouseServer, TheServerGoesAwayAndComesBack) {
  server.ask("send_data&key=STATUS&value=VOTING1");
  server.ask("increment_data&key=voto1_rigoletto");
  run(2.0);
  ASSERT_TRUE(showing(view().vote.root));
  const std::string percent = text(view().vote.options[1].percent);

  server.stop();
  run(HouseScreen::kAwaySeconds + 1.0);
  EXPECT_TRUE(showing(view().awayNotice));
  EXPECT_TRUE(showing(view().vote.root)) << "the last picture stays";
  EXPECT_EQ(text(view().vote.options[1].percent), percent);

  server.start();  // a fresh memory store: the show starts over
  run(1.0);
  EXPECT_FALSE(showing(view().awayNotice));
  EXPECT_TRUE(showing(view().join.root));
  EXPECT_EQ(text(view().join.title), HouseTexts::kBeforeTheShow);
}

}  // namespace
}  // namespace zv
