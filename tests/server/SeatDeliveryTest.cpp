// A show that counts one vote per seat: a vote refused for want of a seat code waits for the
// ticket to be scanned, goes with the code, and a refused code is dropped and asked for again.
#include <gtest/gtest.h>

#include <filesystem>

#include "ServerManagerFixture.h"
#include "engine/Settings.h"
#include "server/SeatTicket.h"
#include "shared/Listen.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGoodCode = "ZVSEAT:A1:0123456789abcdef0123456789abcdef";
// Has the same shape and seat as the good code, so the phone accepts the scan and it takes the
// server's answer to reject it.
constexpr const char* kForgedCode = "ZVSEAT:A1:ffffffffffffffffffffffffffffffff";

class SeatDeliveryTest : public testing::ServerManagerFixture {
 protected:
  void SetUp() override {
    ServerManagerFixture::SetUp();
    fs::create_directories(folder);
    settings = std::make_shared<Settings>(folder / "settings.json");
    world.installService(settings);
    // The server of a seat show: a vote counts only with the good code in the seat header, which
    // the manager sends as its SeatCode.
    transport->setResponder([this](const std::string& u) -> std::optional<HttpResponse> {
      // Without a '?' find gives npos, and npos + 1 wraps to 0, so the whole URL is compared.
      const std::string query = u.substr(u.find('?') + 1);
      if (query.rfind("get_value&", 0) == 0) return HttpResponse::answer(200, R"({"STATUS":"OK","VALUE":")" + status + "\"}");
      if (query.rfind("increment_data&", 0) != 0) return HttpResponse::answer(200, R"({"STATUS":"OK"})");
      ++voteAttempts;
      // The responder sees the URL but no headers, so it reads the manager's field instead. An
      // empty code and a forged one get the same 403; the phone has to tell "needed" from
      // "refused" by whether it had a code.
      if (manager.SeatCode != kGoodCode) return HttpResponse::answer(403, R"({"STATUS":"ERROR","ERROR":"seat"})");
      ++votesCounted;
      return HttpResponse::answer(200, R"({"STATUS":"OK"})");
    });
    status = "VOTING1";
    // Long enough for the manager's poll to bring in VOTING1, so that each test starts with the
    // vote open.
    world.runFor(1.5);
  }
  void TearDown() override {
    fs::remove_all(folder);
    ServerManagerFixture::TearDown();
  }
  // at() throws while group 0 has no entry, so call this after a vote was made.
  OwnVote::Delivery state() const { return data->OwnVotes.at(0).State; }

  // The process id keeps test processes running side by side out of each other's settings.
  fs::path folder = fs::temp_directory_path() / ("seat-delivery-test-" + std::to_string(::getpid()));
  std::shared_ptr<Settings> settings;
  std::string status = "INVESTIGATION1";
  int voteAttempts = 0;
  int votesCounted = 0;
  // Declared before manager, whose initializer uses it: members are initialized in declaration
  // order.
  std::shared_ptr<ServerData> data = std::make_shared<ServerData>(std::vector<VotingGroup>{
      {"Q0", {{"voto1_duca", "Il Duca", "a.png", 0}, {"voto1_rigoletto", "Rigoletto", "b.png", 0}}}});
  ServerManager& manager = addManager(true, data);
};

TEST_F(SeatDeliveryTest, AVoteWaitsForTheSeatAForgedCodeIsForgottenAndTheGoodOneCountsIt) {
  manager.OnServerVoteForName("voto1_duca");
  world.runFor(10.0);
  EXPECT_EQ(state(), OwnVote::Delivery::SeatNeeded);
  EXPECT_EQ(voteAttempts, 1) << "refused for want of a seat: not sent again until one is scanned";
  EXPECT_EQ(manager.pendingDeliveries().size(), 1u);

  // The scan releases the waiting vote at once: attempt 2 carries the forged code and gets a 403.
  // The vote stays pending, but the code is cleared from both the manager and the settings, so a
  // restart does not bring it back.
  manager.OnSeatScanned(kForgedCode);
  world.runFor(5.0);
  EXPECT_EQ(state(), OwnVote::Delivery::SeatRefused);
  EXPECT_EQ(voteAttempts, 2);
  EXPECT_TRUE(manager.SeatCode.empty()) << "a refused code is not sent again";
  EXPECT_EQ(settings->getString(SeatTicket::SettingsKey), "");

  manager.OnSeatScanned("https://example.org/not-a-ticket");
  world.runFor(5.0);
  EXPECT_EQ(state(), OwnVote::Delivery::SeatRefused) << "text of no seat code's shape is ignored";
  EXPECT_EQ(voteAttempts, 2);

  // The vote cast at the start is the one that goes out now; nobody votes again.
  manager.OnSeatScanned(kGoodCode);
  world.runFor(1.0);
  EXPECT_EQ(state(), OwnVote::Delivery::Counted);
  EXPECT_EQ(votesCounted, 1);
  EXPECT_EQ(settings->getString(SeatTicket::SettingsKey), kGoodCode) << "kept for the next votes";
  EXPECT_TRUE(manager.pendingDeliveries().empty());
}

TEST_F(SeatDeliveryTest, AVoteStillWaitingForItsSeatWhenTheVoteClosesIsUndelivered) {
  std::vector<std::int32_t> undelivered;
  manager.OnServerVoteUndelivered = std::make_shared<GameIntEvent>();
  test::listen(manager.object(), manager.OnServerVoteUndelivered, [&](std::int32_t group) { undelivered.push_back(group); });
  manager.OnServerVoteForName("voto1_duca");
  world.runFor(3.0);
  // The poll sees the new status within the 3 s, which ends the wait: the vote leaves the pending
  // list and its group, 0, is reported once.
  status = "OK";
  world.runFor(3.0);
  EXPECT_EQ(state(), OwnVote::Delivery::Undelivered);
  EXPECT_EQ(undelivered, std::vector<std::int32_t>{0});
  EXPECT_TRUE(manager.pendingDeliveries().empty());
  manager.OnSeatScanned(kGoodCode);
  world.runFor(2.0);
  EXPECT_EQ(votesCounted, 0) << "a seat scanned after the vote closed sends nothing";
}

// The prefix is matched with its capitals, and neither seat nor code may be empty, though the
// code's length is not fixed: "abc" passes. A line break must fail because the code travels in a
// request header, where it would end the line.
TEST(SeatTicket, OnlyTextOfASeatCodesShapeIsACode) {
  struct Case {
    std::string text;
    bool code;
  } cases[] = {
      {kGoodCode, true},
      {"ZVSEAT:B-7:abc", true},
      {"ZVSEAT::abc", false},
      {"ZVSEAT:A1:", false},
      {"ZVSEAT:A1", false},
      {"zvseat:A1:abc", false},
      {"7", false},
      {"ZVSEAT:A1:abc\r\nX-Other: 1", false},
      {"ZVSEAT:A 1:abc", false},
      {"ZVSEAT:A1:" + std::string(200, 'a'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(SeatTicket::IsSeatCode(c.text), c.code) << c.text;
  EXPECT_EQ(SeatTicket::SeatOf(kGoodCode), "A1");
  EXPECT_EQ(SeatTicket::SeatOf("nonsense"), "");
}

}  // namespace
}  // namespace zv
