// Clues and votes on a bad network: sent until the server answers "OK", only while their moment
// lasts, kept across a restart; and the phone says when the server has gone quiet.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "ServerManagerFixture.h"
#include "engine/Settings.h"
#include "server/DeliveryFile.h"
#include "shared/Listen.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

std::vector<VotingGroup> groups() {
  return {{"Q0", {{"voto1_duca", "Il Duca", "a.png", 0}, {"voto1_rigoletto", "Rigoletto", "b.png", 0}}},
          {"Q1", {{"voto2_duca", "Il Duca", "c.png", 0}, {"voto2_rigoletto", "Rigoletto", "d.png", 0}}}};
}

// A show server on a scripted network that can be cut: the status it holds, the clues and votes
// that reached it, and whether it is reachable.
struct ScriptedShow {
  bool up = true;
  bool answersLost = false;  // requests arrive and count, but their answers never come back
  std::string status = "INVESTIGATION1";
  std::vector<std::string> arrived;  // add_to_set and increment_data queries, in order
  std::map<std::string, long> refuse;  // query -> HTTP status of an "ERROR" answer

  std::optional<HttpResponse> answer(const std::string& url) {
    const std::string query = url.substr(url.find('?') + 1);
    if (!up) return HttpResponse::failure("Empty reply from server");
    if (query.rfind("get_value&", 0) == 0) return HttpResponse::answer(200, R"({"STATUS":"OK","VALUE":")" + status + "\"}");
    if (auto refused = refuse.find(query); refused != refuse.end()) {
      return HttpResponse::answer(refused->second, R"({"STATUS":"ERROR","ERROR":"no"})");
    }
    arrived.push_back(query);
    if (answersLost) return HttpResponse::failure("Operation timed out");
    return HttpResponse::answer(200, R"({"STATUS":"OK"})");
  }
};

class DeliveryTest : public testing::ServerManagerFixture {
 protected:
  void SetUp() override {
    ServerManagerFixture::SetUp();
    fs::create_directories(folder);
    world.installService(std::make_shared<Settings>(folder / "settings.json"));
    transport->setResponder([this](const std::string& url) { return show.answer(url); });
  }
  void TearDown() override {
    fs::remove_all(folder);
    ServerManagerFixture::TearDown();
  }

  // Brings the phone to the server's status, as its poll does.
  void settle() { world.runFor(1.5); }
  std::size_t arrivals(const std::string& query) const {
    return static_cast<std::size_t>(std::count(show.arrived.begin(), show.arrived.end(), query));
  }
  const OwnVote& ownVote(int group) { return data->OwnVotes.at(group); }

  fs::path folder = fs::temp_directory_path() / ("delivery-test-" + std::to_string(::getpid()));
  ScriptedShow show;
  std::shared_ptr<ServerData> data = std::make_shared<ServerData>(groups());
  ServerManager& manager = addManager(true, data);
};

TEST_F(DeliveryTest, AClueFoundOfflineIsSentAgainUntilTheServerHasIt) {
  settle();
  show.up = false;
  manager.OnServerItemAcquired(9);
  world.runFor(20.0);
  EXPECT_EQ(transport->sentUrls().size() - std::count(transport->sentUrls().begin(), transport->sentUrls().end(),
                                                      url("get_value&key=STATUS")),
            1u)
      << "offline, no status answers: the clue waits rather than being sent into the void";
  EXPECT_EQ(manager.pendingDeliveries().size(), 1u);
  show.up = true;
  world.runFor(6.0);
  EXPECT_EQ(arrivals("add_to_set&value=9"), 1u);
  EXPECT_TRUE(manager.pendingDeliveries().empty());
  world.runFor(10.0);
  EXPECT_EQ(arrivals("add_to_set&value=9"), 1u) << "once answered OK, never again";
}

TEST_F(DeliveryTest, AVoteShowsAsCountedOnlyOnceTheServerAnsweredOk) {
  show.status = "VOTING1";
  settle();
  show.up = false;
  manager.OnServerVoteForName("voto1_rigoletto");
  world.runFor(0.1);
  EXPECT_EQ(ownVote(0).State, OwnVote::Delivery::Sending);
  EXPECT_EQ(ownVote(0).Key, "voto1_rigoletto");
  world.runFor(5.0);
  EXPECT_EQ(ownVote(0).State, OwnVote::Delivery::Sending);
  show.up = true;
  world.runFor(6.0);
  EXPECT_EQ(arrivals("increment_data&key=voto1_rigoletto"), 1u);
  EXPECT_EQ(ownVote(0).State, OwnVote::Delivery::Counted);
}

// The answer of the first attempt is lost although the vote counted: the retry goes out (the
// phone cannot know), and the phone's id lets the server count it once. Retries back off: 1 s,
// 2 s, then every 4 s.
TEST_F(DeliveryTest, AVoteWhoseAnswerWasLostIsSentAgainAfterBackingOff) {
  show.status = "VOTING1";
  settle();
  show.answersLost = true;
  std::vector<double> attempts;
  transport->setResponder([&](const std::string& u) {
    if (u.find("increment_data") != std::string::npos) attempts.push_back(world.time());
    return show.answer(u);
  });
  manager.OnServerVoteForName("voto1_duca");
  world.runFor(12.0);
  ASSERT_EQ(attempts.size(), 5u);
  const double gaps[] = {1.0, 2.0, 4.0, 4.0};
  for (std::size_t i = 0; i < std::size(gaps); ++i) {
    EXPECT_NEAR(attempts[i + 1] - attempts[i], gaps[i], 0.05) << "retry " << i + 1;
  }
  EXPECT_EQ(ownVote(0).State, OwnVote::Delivery::Sending);
  show.answersLost = false;
  world.runFor(5.0);
  EXPECT_EQ(ownVote(0).State, OwnVote::Delivery::Counted);
  EXPECT_EQ(arrivals("increment_data&key=voto1_duca"), 6u);
}

// A phone back online after its vote closed adds no late vote, and says the vote did not arrive.
TEST_F(DeliveryTest, AVoteWaitingWhenItsVoteClosesIsDroppedAndReportedNotSent) {
  std::vector<std::int32_t> undelivered;
  manager.OnServerVoteUndelivered = std::make_shared<GameIntEvent>();
  test::listen(manager.object(), manager.OnServerVoteUndelivered, [&](std::int32_t group) {
    undelivered.push_back(group);
    EXPECT_EQ(data->ServerStatus, ServerStatus::Ok) << "reported with the status that closed it";
  });
  show.status = "VOTING1";
  settle();
  show.up = false;
  manager.OnServerVoteForName("voto1_duca");
  world.runFor(8.0);
  show.status = "OK";
  show.up = true;
  world.runFor(10.0);
  EXPECT_EQ(arrivals("increment_data&key=voto1_duca"), 0u);
  EXPECT_EQ(ownVote(0).State, OwnVote::Delivery::Undelivered);
  EXPECT_EQ(undelivered, std::vector<std::int32_t>{0});
  EXPECT_TRUE(manager.pendingDeliveries().empty());
}

// Only a status answer to a query sent after the failure counts as fresh: the poll's query sent
// while the vote was still open, answered late, does not let the retry out.
TEST_F(DeliveryTest, ARetryWaitsForAStatusQuerySentAfterItsFailure) {
  show.status = "VOTING1";
  settle();
  transport->setResponder(nullptr);  // from here the test answers every request itself
  world.runFor(0.9);                 // a status query is now waiting
  manager.OnServerVoteForName("voto1_duca");
  const auto waitingVote = [&] {
    for (std::size_t i = 0; i < transport->waiting().size(); ++i) {
      if (transport->waiting()[i]->url() == url("increment_data&key=voto1_duca")) return i;
    }
    return transport->waiting().size();
  };
  transport->fail(waitingVote());
  world.advance(0.01);  // the failure arrives
  world.advance(2.0);   // past the back-off
  ASSERT_GE(transport->waiting().size(), 1u);
  transport->answerOk(0, R"({"STATUS":"OK","VALUE":"VOTING1"})");  // the query sent before the failure
  world.advance(0.01);
  EXPECT_EQ(waitingVote(), transport->waiting().size()) << "not fresh: no retry";
  // The next poll's query, answered: the vote is still open, the retry goes.
  while (transport->waiting().size() < 2) world.advance(0.1);
  transport->answerOk(transport->waiting().size() - 1, R"({"STATUS":"OK","VALUE":"VOTING1"})");
  world.advance(0.01);
  EXPECT_LT(waitingVote(), transport->waiting().size()) << "a fresh answer shows the vote: sent again";
}

TEST_F(DeliveryTest, ARequestTheServerRefusesIsNotSentAgain) {
  show.status = "VOTING1";
  show.refuse["increment_data&key=voto1_duca"] = 400;
  settle();
  manager.OnServerVoteForName("voto1_duca");
  world.runFor(10.0);
  EXPECT_EQ(ownVote(0).State, OwnVote::Delivery::Undelivered);
  const auto sent = std::count(transport->sentUrls().begin(), transport->sentUrls().end(),
                               url("increment_data&key=voto1_duca"));
  EXPECT_EQ(sent, 1);
  // A server in trouble (503) is another matter: that is tried again.
  show.status = "VOTING2";
  show.refuse["increment_data&key=voto2_duca"] = 503;
  settle();
  manager.OnServerVoteForName("voto2_duca");
  world.runFor(3.0);
  show.refuse.clear();
  world.runFor(6.0);
  EXPECT_EQ(ownVote(1).State, OwnVote::Delivery::Counted);
}

TEST_F(DeliveryTest, WhatIsWaitingSurvivesARestartOfTheApp) {
  show.status = "VOTING1";
  settle();
  show.up = false;
  manager.OnServerVoteForName("voto1_duca");
  world.runFor(3.0);
  ASSERT_TRUE(world.service<Settings>()->has(DeliveryFile::SettingsKey));

  // The app starts again on the same settings, in a new world.
  World again;
  again.installService(std::make_shared<Settings>(folder / "settings.json"));
  auto network = std::make_shared<ScriptedTransport>();
  network->setResponder([this](const std::string& u) { return show.answer(u); });
  HttpClient::install(again, network);
  auto state = std::make_shared<ServerData>(groups());
  {
    World::ConstructionScope scope(again);
    auto& restarted = again.createObject("ServerManager").addComponent<ServerManager>();
    restarted.ServerData = state;
  }
  again.runFor(0.5);
  EXPECT_EQ(state->OwnVotes.at(0).State, OwnVote::Delivery::Sending) << "the modal can show it is on its way";
  show.up = true;
  again.runFor(3.0);
  EXPECT_EQ(arrivals("increment_data&key=voto1_duca"), 1u);
  EXPECT_EQ(state->OwnVotes.at(0).State, OwnVote::Delivery::Counted);
  EXPECT_FALSE(Settings(folder / "settings.json").has(DeliveryFile::SettingsKey));
}

// The next performance (the server reset) votes afresh: the phone forgets the votes of the last.
TEST_F(DeliveryTest, AShowStartingOverForgetsThisPhonesVotes) {
  show.status = "VOTING1";
  settle();
  manager.OnServerVoteForName("voto1_duca");
  world.runFor(0.5);
  ASSERT_EQ(ownVote(0).State, OwnVote::Delivery::Counted);
  show.status = "OK";
  settle();
  EXPECT_EQ(data->OwnVotes.count(0), 1u) << "kept while the show goes on";
  show.status = "NOT_STARTED";
  settle();
  EXPECT_TRUE(data->OwnVotes.empty());
}

TEST_F(DeliveryTest, TheKeptListReadsBackAndSkipsWhatItCannotRead) {
  Delivery clue;
  clue.kind = Delivery::Kind::Clue;
  clue.value = "9";
  clue.moment = ServerStatus::Investigation2;
  Delivery vote;
  vote.kind = Delivery::Kind::Vote;
  vote.value = "voto2_duca";
  vote.group = 1;
  vote.moment = ServerStatus::Voting2;
  const auto back = DeliveryFile::read(DeliveryFile::write({clue, vote}));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].query(), "add_to_set&value=9");
  EXPECT_EQ(back[0].moment, ServerStatus::Investigation2);
  EXPECT_EQ(back[1].query(), "increment_data&key=voto2_duca");
  EXPECT_EQ(back[1].group, 1);
  EXPECT_TRUE(DeliveryFile::read("not json").empty());
  const auto some = DeliveryFile::read(
      R"([{"kind":"vote","value":"k","moment":"VOTING1"},{"kind":"clue","value":"3","moment":"NOPE"},)"
      R"({"kind":"clue","value":"4","moment":"INVESTIGATION1"}])");
  ASSERT_EQ(some.size(), 1u) << "a vote without its group and an unknown moment are left out";
  EXPECT_EQ(some[0].value, "4");
}

TEST_F(DeliveryTest, TheServerCountsAsUnreachableAfterThreeSecondsWithoutAnAnswer) {
  settle();
  EXPECT_FALSE(data->ServerUnreachable);
  show.up = false;
  world.runFor(2.5);
  EXPECT_FALSE(data->ServerUnreachable) << "a second or two of silence is a slow network, not a lost one";
  world.runFor(1.5);
  EXPECT_TRUE(data->ServerUnreachable);
  show.up = true;
  world.runFor(1.1);
  EXPECT_FALSE(data->ServerUnreachable);
}

TEST(DeliveryBackOff, DoublesFromOneSecondUpToFour) {
  EXPECT_DOUBLE_EQ(Delivery::backOff(1), 1.0);
  EXPECT_DOUBLE_EQ(Delivery::backOff(2), 2.0);
  EXPECT_DOUBLE_EQ(Delivery::backOff(3), 4.0);
  EXPECT_DOUBLE_EQ(Delivery::backOff(9), 4.0);
}

}  // namespace
}  // namespace zv
