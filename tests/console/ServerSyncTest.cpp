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

// A new clue during an investigation: wait set at once, jingle 0.5 s later, the clue's audio at
// 3.5 s at gain 2.0 when it has one, the flag freed as it ends and cleared 0.5 s after.
TEST_F(ServerSync, ANewClueRunsTheJingleTimeline) {
  struct Case {
    int clue;
    bool hasAudio;
  };
  for (const auto& k : {Case{7, true}, Case{99, false}}) {
    SCOPED_TRACE(k.clue);
    itemsBody = R"({"STATUS":"OK","ITEMS":[3],"WAIT":"NO"})";
    if (!console) startInvestigation();
    auto& c = *console;
    EXPECT_EQ(c.items().clues(), (std::set<std::int32_t>{3}));
    const auto shotsBefore = player->oneShots().size();
    const auto setsBefore = count("set_wait_yes");
    const auto clearsBefore = count("set_wait_no");

    itemsBody = R"({"STATUS":"OK","ITEMS":[3,)" + std::to_string(k.clue) + R"(],"WAIT":"NO"})";
    ScopedLogCapture capture;
    run(12.0);
    ASSERT_EQ(count("set_wait_yes"), setsBefore + 1);
    ASSERT_EQ(count("set_wait_no"), clearsBefore + 1);
    const double t0 = sentMatching("set_wait_yes").back().time;
    const double cleared = sentMatching("set_wait_no").back().time - t0;
    const auto clue = world.assets().load<AudioClip>("CluesAudio/" + std::to_string(k.clue));
    ASSERT_EQ(static_cast<bool>(clue), k.hasAudio);
    ASSERT_EQ(player->oneShots().size(), shotsBefore + (k.hasAudio ? 2 : 1));
    const auto& jingleShot = player->oneShots()[shotsBefore];
    EXPECT_EQ(jingleShot.file, jingle->file());
    EXPECT_FLOAT_EQ(jingleShot.volume, 1.0f);
    EXPECT_NEAR(jingleShot.at - t0, 0.5, 2 * kFrame);
    if (k.hasAudio) {
      const auto& clueShot = player->oneShots()[shotsBefore + 1];
      EXPECT_EQ(clueShot.file, clue->file());
      EXPECT_FLOAT_EQ(clueShot.volume, 2.0f);
      EXPECT_NEAR(clueShot.at - t0, 3.5, 3 * kFrame);
      EXPECT_NEAR(cleared, 3.5 + clue->length() + 0.5, 4 * kFrame);
    } else {
      EXPECT_NEAR(cleared, 4.0, 3 * kFrame);
    }
    EXPECT_FALSE(c.jingle().sounding());
    EXPECT_TRUE(capture->contains(LogLevel::Info, "Jingle start for clue " + std::to_string(k.clue)));
    EXPECT_TRUE(capture->contains(LogLevel::Info, "Jingle end for clue " + std::to_string(k.clue)));
    itemsBody = R"({"STATUS":"OK","ITEMS":[3],"WAIT":"NO"})";  // the clue goes: one more jingle
    run(12.0);
  }
}

TEST_F(ServerSync, OutsideAnInvestigationCluesAreTakenInSilently) {
  auto& c = start(sheet({{"IN_PROGRESS", 0}, {"INVESTIGATION1", 10}, {"OK", 700}}));
  c.SetClipTime(5.0f);
  run(1.1);
  itemsBody = R"({"STATUS":"OK","ITEMS":[3,7],"WAIT":"NO"})";
  run(2.0);
  EXPECT_EQ(c.items().clues(), (std::set<std::int32_t>{3, 7}));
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
  EXPECT_TRUE(c.jingle().sounding());
  itemsBody = R"({"STATUS":"OK","ITEMS":[1,5,9,12],"WAIT":"NO"})";  // arrives during the sequence
  run(10.0);
  EXPECT_EQ(count("set_wait_yes"), 1u);
  ASSERT_EQ(player->oneShots().size(), 2u);
  EXPECT_EQ(player->oneShots()[1].file.stem(), "5");  // the first new number, in set order

  itemsBody = R"({"STATUS":"OK","ITEMS":[],"WAIT":"NO"})";  // a server reset empties the set
  run(10.0);
  EXPECT_EQ(count("set_wait_yes"), 2u);
  EXPECT_TRUE(c.items().clues().empty());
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

// Each of the three votes: its counts are asked for while it runs and shown on its row, and no
// longer once the position has left it.
struct VoteRow {
  const char* status;
  int group;
  std::size_t row;
};
void PrintTo(const VoteRow& v, std::ostream* out) { *out << v.status; }

class VoteDisplay : public test::ConsoleFixture, public ::testing::WithParamInterface<VoteRow> {};

TEST_P(VoteDisplay, CountsArePolledDuringTheVoteAndShownOnItsRow) {
  const auto& k = GetParam();
  const auto& options = state->VotingGroup[static_cast<std::size_t>(k.group)].Element;
  const int duca = 10 + k.group, rigoletto = 20 + k.group;
  votesBody = R"({"STATUS":"OK","VOTES":{")" + options[0].VotableDBField + "\":" + std::to_string(duca) + ",\"" +
              options[1].VotableDBField + "\":" + std::to_string(rigoletto) + "}}";
  auto& c = startAuthoredShow();
  float voteStart = 0.0f;
  for (const auto& tc : c.Timecodes->Timecode) {
    if (tc.ServerStatus == k.status) {
      voteStart = static_cast<float>(Timecodes::ToSeconds(tc));
      break;
    }
  }
  ASSERT_GT(voteStart, 0.0f);
  run(2.0);
  EXPECT_TRUE(sentMatching("get_votes").empty());  // no vote running
  c.SetSliderAndClipTime(voteStart + 10.0f);
  c.Play();
  run(3.0);
  const auto polls = sentMatching("get_votes");
  ASSERT_GE(polls.size(), 2u);
  for (const auto& poll : polls) EXPECT_EQ(poll.query, "get_votes&id=" + std::to_string(k.group));
  EXPECT_EQ(c.VotingUIElements[k.row].Element[0]->text, std::to_string(duca));
  EXPECT_EQ(c.VotingUIElements[k.row].Element[1]->text, std::to_string(rigoletto));
  c.Pause();
  c.SetSliderAndClipTime(10.0f);  // back to the opening, not through a result cue: no jump
  run(1.5);
  const auto after = sentMatching("get_votes").size();
  run(3.0);
  EXPECT_EQ(sentMatching("get_votes").size(), after);
}

INSTANTIATE_TEST_SUITE_P(ThreeVotes, VoteDisplay,
                         ::testing::Values(VoteRow{"VOTING1", 0, 0}, VoteRow{"VOTING2", 1, 1},
                                           VoteRow{"VOTING4", 3, 2}));

TEST_F(ServerSync, AfterAVoteEndsItsCountsAreNoLongerPolled) {
  votesBody = R"({"STATUS":"OK","VOTES":{"voto2_duca":4,"voto2_rigoletto":9}})";
  auto& c = start(sheet({{"IN_PROGRESS", 0}, {"VOTING2", 10}, {"OK", 15}, {"IN_PROGRESS", 17}, {"OK", 2000}}));
  c.SetClipTime(11.3f);
  c.Play();
  run(6.0);  // the vote ends (Rigoletto 9 to 4) and the count polling with it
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
                                         {R"({"STATUS":"OK","WAIT":"NO"})", "Items answer without ITEMS", "NO"},
                                         {R"({"STATUS":"OK","ITEMS":null,"WAIT":"NO"})", "Items answer without ITEMS", "NO"}}) {
    SCOPED_TRACE(k.body.value_or("transport failure"));
    c.items().latest().WAIT = "NO";
    transport->setResponder([&](const std::string& url) -> std::optional<HttpResponse> {
      if (url.find("get_value_hash") == std::string::npos) return HttpResponse::answer(200, R"({"STATUS":"OK"})");
      return k.body ? HttpResponse::answer(200, *k.body) : HttpResponse::failure("Couldn't connect to server");
    });
    ScopedLogCapture capture;
    run(1.1);
    if (*k.warning) EXPECT_TRUE(capture->contains(LogLevel::Warning, k.warning));
    else EXPECT_EQ(capture->count(LogLevel::Warning), 0u);
    EXPECT_EQ(c.items().clues(), (std::set<std::int32_t>{3}));
    EXPECT_EQ(c.items().latest().WAIT, k.jsonWait);
    EXPECT_FALSE(c.jingle().sounding());
    EXPECT_EQ(c.serverLink().reachable, k.body.has_value());  // only a transport failure is unreachable
  }
}

}  // namespace
}  // namespace zv
