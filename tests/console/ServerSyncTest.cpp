// The items poll, the clue jingle, the wait flag and the vote counts, against a scripted server.
#include "ConsoleFixture.h"
#include "engine/Log.h"

namespace zv {
namespace {

class ServerSync : public test::ConsoleFixture {
 protected:
  // Investigation from 10 s, so a test can take the first answer in silence at 0 and then open it.
  PCAppManager& startInvestigation() {
    auto& c = start(sheet({{"IN_PROGRESS", 0}, {"INVESTIGATION1", 10}, {"VOTING2", 500}, {"OK", 600}, {"OK", 700}}));
    run(1.5);  // the first answers: taken in silently
    c.SetSliderAndClipTime(20.3f);
    run(1.1);  // a tick derives INVESTIGATION1
    EXPECT_EQ(c.serverStatus, "INVESTIGATION1");
    return c;
  }
  std::size_t count(const std::string& prefix) const { return sentMatching(prefix).size(); }
  static constexpr double kFrame = 1.0 / 60.0;
};

TEST_F(ServerSync, ANewClueRunsTheJingleTimeline) {
  itemsBody = R"({"STATUS":"OK","ITEMS":[3],"WAIT":"NO"})";
  auto& c = startInvestigation();
  EXPECT_EQ(c.InvestigationItems, (std::set<std::int32_t>{3}));
  EXPECT_TRUE(player->oneShots().empty());

  itemsBody = R"({"STATUS":"OK","ITEMS":[3,7],"WAIT":"NO"})";
  ScopedLogCapture capture;
  run(12.0);
  auto setWait = sentMatching("set_wait_yes");
  auto clearWait = sentMatching("set_wait_no");
  ASSERT_EQ(setWait.size(), 1u);
  ASSERT_EQ(clearWait.size(), 1u);
  ASSERT_EQ(player->oneShots().size(), 2u);
  const auto clue = world.assets().load<AudioClip>("CluesAudio/7");
  ASSERT_TRUE(clue);
  const double t0 = setWait[0].time;
  const auto& jingleShot = player->oneShots()[0];
  const auto& clueShot = player->oneShots()[1];
  EXPECT_EQ(jingleShot.file, jingle->file());
  EXPECT_FLOAT_EQ(jingleShot.volume, 1.0f);
  EXPECT_NEAR(jingleShot.at - t0, 0.5, 2 * kFrame);
  EXPECT_EQ(clueShot.file, clue->file());
  EXPECT_FLOAT_EQ(clueShot.volume, 2.0f);
  EXPECT_NEAR(clueShot.at - t0, 3.5, 3 * kFrame);
  EXPECT_NEAR(clearWait[0].time - t0, 3.5 + clue->length() + 0.5, 4 * kFrame);
  EXPECT_FALSE(c.isPlayingClueAcquiredSound);
  EXPECT_TRUE(capture->contains(LogLevel::Info, "Jingle start for clue 7"));
  EXPECT_TRUE(capture->contains(LogLevel::Info, "Jingle end for clue 7"));
}

TEST_F(ServerSync, WithoutClueAudioTheJingleRunsAlone) {
  itemsBody = R"({"STATUS":"OK","ITEMS":[],"WAIT":"NO"})";
  startInvestigation();
  itemsBody = R"({"STATUS":"OK","ITEMS":[99],"WAIT":"NO"})";
  run(6.0);
  auto setWait = sentMatching("set_wait_yes");
  auto clearWait = sentMatching("set_wait_no");
  ASSERT_EQ(setWait.size(), 1u);
  ASSERT_EQ(clearWait.size(), 1u);
  EXPECT_EQ(player->oneShots().size(), 1u);
  EXPECT_NEAR(clearWait[0].time - setWait[0].time, 4.0, 3 * kFrame);
}

TEST_F(ServerSync, OutsideAnInvestigationCluesAreTakenInSilently) {
  auto& c = start(sheet({{"IN_PROGRESS", 0}, {"INVESTIGATION1", 10}, {"OK", 700}}));
  c.SetClipTime(5.0f);
  run(1.1);
  itemsBody = R"({"STATUS":"OK","ITEMS":[3,7],"WAIT":"NO"})";
  run(2.0);
  EXPECT_EQ(c.InvestigationItems, (std::set<std::int32_t>{3, 7}));
  c.SetClipTime(20.3f);  // the investigation opens: 7 is old news by now
  run(5.0);
  EXPECT_EQ(count("set_wait_yes"), 0u);
  EXPECT_TRUE(player->oneShots().empty());
}

TEST_F(ServerSync, OneSequenceAtATimeForNewAndVanishedClues) {
  itemsBody = R"({"STATUS":"OK","ITEMS":[1],"WAIT":"NO"})";
  auto& c = startInvestigation();
  itemsBody = R"({"STATUS":"OK","ITEMS":[1,5,9],"WAIT":"NO"})";
  run(1.5);
  EXPECT_TRUE(c.isPlayingClueAcquiredSound);
  itemsBody = R"({"STATUS":"OK","ITEMS":[1,5,9,12],"WAIT":"NO"})";  // arrives during the sequence
  run(10.0);
  EXPECT_EQ(count("set_wait_yes"), 1u);
  ASSERT_EQ(player->oneShots().size(), 2u);
  EXPECT_EQ(player->oneShots()[1].file.stem(), "5");  // the first new number, in set order

  itemsBody = R"({"STATUS":"OK","ITEMS":[],"WAIT":"NO"})";  // a server reset empties the set
  run(10.0);
  EXPECT_EQ(count("set_wait_yes"), 2u);
  EXPECT_TRUE(c.InvestigationItems.empty());
}

// The server's wait flag as a scripted server keeps it: set and cleared by the console's
// requests, reported in every items answer. The first `lostClears` clears fail in transport.
struct WaitFlagServer {
  std::string items = "[]";
  bool wait = false;
  int lostClears = 0;
  std::vector<double> sets, clears;  // world times of the requests

  ScriptedTransport::Responder responder(const World& world) {
    return [this, &world](const std::string& url) -> std::optional<HttpResponse> {
      if (url.ends_with("set_wait_yes")) {
        sets.push_back(world.time());
        wait = true;
      }
      if (url.ends_with("set_wait_no")) {
        clears.push_back(world.time());
        if (lostClears > 0) {
          --lostClears;
          return HttpResponse::failure("Couldn't connect to server");
        }
        wait = false;
      }
      if (url.find("get_value_hash") != std::string::npos) {
        return HttpResponse::answer(200, R"({"STATUS":"OK","ITEMS":)" + items + R"(,"WAIT":")" +
                                             (wait ? "YES" : "NO") + "\"}");
      }
      return HttpResponse::answer(200, R"({"STATUS":"OK"})");
    };
  }
};

TEST_F(ServerSync, ALostClearOfTheWaitFlagIsSentAgainOnceASecondButNeverDuringAJingle) {
  auto& c = startInvestigation();
  WaitFlagServer server;
  server.lostClears = 3;  // the server restarts as the jingle ends and stays away two seconds more
  server.items = "[7]";
  transport->setResponder(server.responder(world));
  run(1.1);
  ASSERT_TRUE(c.clueSequenceRunning());
  ASSERT_EQ(server.sets.size(), 1u);
  run(12.0);
  EXPECT_FALSE(server.wait) << "the phones stay held";
  ASSERT_GE(server.clears.size(), 4u);
  const double sequenceEnd = 4.0 + world.assets().load<AudioClip>("CluesAudio/7")->length();
  EXPECT_GE(server.clears.front() - server.sets.front(), sequenceEnd - 0.05);  // none during the jingle
  for (std::size_t i = 1; i < server.clears.size(); ++i) {
    EXPECT_GE(server.clears[i] - server.clears[i - 1], 0.9) << "clear " << i;
  }
  const auto cleared = server.clears.size();
  run(5.0);
  EXPECT_EQ(server.clears.size(), cleared);  // the answers say NO: nothing more to clear
}

TEST_F(ServerSync, AWaitFlagSetWithoutAJingleIsClearedAtEachTickInAnyStatus) {
  itemsBody = R"({"STATUS":"OK","ITEMS":[],"WAIT":"YES"})";
  auto& c = start(sheet({{"IN_PROGRESS", 0}, {"INVESTIGATION2", 10}, {"OK", 700}}));
  for (float position : {5.3f, 20.3f, 800.0f}) {
    SCOPED_TRACE(position);
    c.SetClipTime(position);
    run(1.1);
    const auto before = count("set_wait_no");
    run(3.0);
    EXPECT_GE(count("set_wait_no") - before, 2u);
    EXPECT_LE(count("set_wait_no") - before, 3u);
  }
  itemsBody = R"({"STATUS":"OK","ITEMS":[],"WAIT":"NO"})";
  run(1.1);
  const auto after = count("set_wait_no");
  run(3.0);
  EXPECT_EQ(count("set_wait_no"), after);
}

TEST_F(ServerSync, TheOperatorClearsTheWaitFlagByHand) {
  auto& c = start(sheet({{"IN_PROGRESS", 0}, {"OK", 700}}));
  ScopedLogCapture capture;
  c.ClearWaitFlag();
  EXPECT_EQ(count("set_wait_no"), 1u);
  EXPECT_TRUE(capture->contains(LogLevel::Info, "Wait flag cleared by the operator"));
}

TEST_F(ServerSync, VoteCountsArePolledDuringTheirVoteAndShown) {
  votesBody = R"({"STATUS":"OK","VOTES":{"voto2_duca":4,"voto2_rigoletto":9,"voto3_duca":12,"voto3_rigoletto":30}})";
  auto& c = start(sheet({{"IN_PROGRESS", 0}, {"VOTING2", 10}, {"OK", 15}, {"IN_PROGRESS", 16}, {"OK", 2000}}));
  run(2.0);
  EXPECT_EQ(count("get_votes"), 0u);
  c.SetClipTime(11.3f);
  c.Play();
  run(3.0);
  const auto polls = sentMatching("get_votes");
  ASSERT_GE(polls.size(), 2u);
  for (const auto& poll : polls) EXPECT_EQ(poll.query, "get_votes&id=1");
  EXPECT_EQ(c.VotingUIElements[1].Element[0]->text, "4");
  EXPECT_EQ(c.VotingUIElements[1].Element[1]->text, "9");
  EXPECT_EQ(c.VotingUIElements[2].Element[0]->text, "12");
  EXPECT_EQ(c.VotingUIElements[2].Element[1]->text, "30");
  run(3.0);  // the vote ends (Rigoletto 9 to 4) and the count polling with it
  const auto afterJump = count("get_votes");
  run(3.0);
  EXPECT_EQ(count("get_votes"), afterJump);
  EXPECT_GE(c.GetClipTime(), 1882.0f);  // the Rigoletto branch, playing on
  EXPECT_LT(c.GetClipTime(), 1882.0f + 6.0f);
}

TEST_F(ServerSync, BadAnswersChangeNothing) {
  itemsBody = R"({"STATUS":"OK","ITEMS":[3],"WAIT":"NO"})";
  auto& c = startInvestigation();
  struct Case {
    std::optional<std::string> body;  // none: a transport failure
    const char* warning;              // expected, or "" for none
    const char* jsonWait;             // what the console then holds of the answer
  };
  for (const auto& k : std::vector<Case>{{std::nullopt, "Request Error", "NO"},
                                         {"<html>502 Bad Gateway</html>", "Items answer cannot be read", ""},
                                         {R"({"STATUS":"ok","ITEMS":[3,4],"WAIT":"YES"})", "", "YES"},
                                         {R"({"STATUS":"OK","WAIT":"NO"})", "Items answer without ITEMS", "NO"}}) {
    SCOPED_TRACE(k.body.value_or("transport failure"));
    c.json.WAIT = "NO";
    transport->setResponder([&](const std::string& url) -> std::optional<HttpResponse> {
      if (url.find("get_value_hash") == std::string::npos) return HttpResponse::answer(200, R"({"STATUS":"OK"})");
      return k.body ? HttpResponse::answer(200, *k.body) : HttpResponse::failure("Couldn't connect to server");
    });
    ScopedLogCapture capture;
    run(1.1);
    if (*k.warning) EXPECT_TRUE(capture->contains(LogLevel::Warning, k.warning));
    else EXPECT_EQ(capture->count(LogLevel::Warning), 0u);
    EXPECT_EQ(c.InvestigationItems, (std::set<std::int32_t>{3}));
    EXPECT_EQ(c.json.WAIT, k.jsonWait);
    EXPECT_FALSE(c.isPlayingClueAcquiredSound);
    EXPECT_EQ(c.serverLink().reachable, k.body.has_value());  // only a transport failure is unreachable
  }
}

}  // namespace
}  // namespace zv
