// Status by time, the vote jumps and the end-of-track rules.
#include <cmath>

#include "ConsoleFixture.h"
#include "engine/Log.h"
#include "ui/Slider.h"

namespace zv {
namespace {

using Branching = test::ConsoleFixture;

TEST_F(Branching, StatusIsOkAtTheStartOnBoundariesAndPastTheEnd) {
  auto& c = start(sheet({{"IN_PROGRESS", 0}, {"VOTING1", 600}, {"OK", 1200}, {"NOT_STARTED", 1800}}));
  EXPECT_EQ(lastStatusWritten(), "OK");  // the first report, at start-up
  struct Case {
    float position;
    const char* status;
  };
  for (auto [position, status] : {Case{0.0f, "OK"}, Case{1.0f, "IN_PROGRESS"}, Case{599.9f, "IN_PROGRESS"},
                                  Case{600.0f, "OK"}, Case{600.5f, "VOTING1"}, Case{1500.0f, "OK"},
                                  Case{1800.0f, "OK"}, Case{1805.0f, "OK"}}) {
    c.SetClipTime(position);
    EXPECT_EQ(c.ServerStatusBasedOnTime(), status) << "at " << position;
  }
}

// Once a second on a fixed schedule: with frames that do not divide the second (a slow machine's),
// each tick comes within a frame of its second, however many came before it, and so do the polls.
TEST_F(Branching, AnUnchangedStatusIsWrittenEverySecondOnAFixedSchedule) {
  start(sheet({{"IN_PROGRESS", 0}, {"OK", 600}}));
  constexpr double kFrame = 0.15;
  world.runFor(300.0, kFrame);
  for (const char* query : {"send_data&key=STATUS&value=", "get_value_hash&key=ITEMS_COLLECTED"}) {
    SCOPED_TRACE(query);
    const auto ticks = sentMatching(query);
    ASSERT_GE(ticks.size(), 300u);
    // The first comes at start-up; each later one is within a frame of its due time, as the
    // second is, so no two differ from whole seconds apart by a frame or more.
    for (std::size_t k = 2; k < ticks.size(); ++k) {
      const double late = ticks[k].time - ticks[1].time - static_cast<double>(k - 1);
      ASSERT_GT(late, -kFrame) << "tick " << k;
      ASSERT_LT(late, kFrame) << "tick " << k;
    }
  }
}

// Each vote of the authored show, played from just before its end, with the counts it gets.
TEST_F(Branching, EachVoteJumpsToTheWinningSideTiesGoToRigoletto) {
  struct Case {
    float voteEnds;  // start of the "OK" cue after the vote
    int group;
    int duca;
    int rigoletto;
    float target;
  };
  auto& show = startAuthoredShow();
  for (const auto& c : std::vector<Case>{
           {1260, 0, 10, 10, 1299.01f}, {1260, 0, 11, 10, 3353.5f}, {1260, 0, 0, 0, 1299.01f},
           {1860, 1, 3, 4, 1882.0f}, {4040, 1, 9, 2, 4060.3f}, {2580, 3, 12, 30, 2611.9f},
           {4800, 3, 31, 30, 4843.8f}}) {
    SCOPED_TRACE("vote ending at " + std::to_string(c.voteEnds));
    // The server holds the counts; the console learns them only from its answers.
    const auto& options = state->VotingGroup[static_cast<std::size_t>(c.group)].Element;
    votesBody = R"({"STATUS":"OK","VOTES":{")" + options[0].VotableDBField + "\":" + std::to_string(c.duca) + ",\"" +
                options[1].VotableDBField + "\":" + std::to_string(c.rigoletto) + "}}";
    show.SetSliderAndClipTime(c.voteEnds - 2.5f);
    show.Play();
    ScopedLogCapture capture;
    run(6.0);
    // Up to a tick of the "OK" cue plays before the jump; then the track plays on from the branch,
    // while "OK" stays written for two ticks.
    EXPECT_GE(show.GetClipTime(), c.target);
    EXPECT_LT(show.GetClipTime(), c.target + 5.1f);
    char target[32];
    std::snprintf(target, sizeof target, "at %.2f s", c.target);
    EXPECT_TRUE(capture->contains(LogLevel::Info, target)) << target;
    EXPECT_EQ(lastStatusWritten(), "IN_PROGRESS");  // derived at the new position
    show.Pause();
    show.SetSliderAndClipTime(10.0f);
    run(2.0);  // two ticks at rest, so the next case starts from a settled pair
    EXPECT_EQ(options[0].Result, c.duca);
  }
}

// The server's counts of the first vote change in its last second: Duca 2, Rigoletto 1 while the
// poll asks, then Duca 2, Rigoletto 6 when the vote ends. The counts answer asked for then comes
// back after a delay, fails, or never comes.
struct DecisionCase {
  const char* server;
  std::optional<double> delay;  // none: the counts query is never answered
  bool fails;
  float target;
  const char* logged;
};

void PrintTo(const DecisionCase& c, std::ostream* out) { *out << "a server that " << c.server; }

// The info line logged right after the first one that contains `text`.
std::string lineAfter(const std::vector<LogEntry>& entries, const std::string& text) {
  for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
    if (entries[i].message.find(text) != std::string::npos) return entries[i + 1].message;
  }
  return "";
}

class VoteDecision : public test::ConsoleFixture, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(VoteDecision, AFinishedVoteIsDecidedOnCountsAskedForAtItsEnd) {
  const auto& k = GetParam();
  // The last votes come in as the vote ends: only the counts asked for after the console saw it
  // end hold them, so a decision on the poll's counts is caught.
  PCAppManager* decider = nullptr;
  transport->setDelayedResponder([&](const std::string& url) -> std::optional<ScriptedTransport::Delayed> {
    const std::string query = url.substr(url.find('?') + 1);
    sent.push_back({world.time(), query});
    if (!query.starts_with("get_votes")) return ScriptedTransport::Delayed{HttpResponse::answer(200, R"({"STATUS":"OK"})")};
    const bool voteOver = decider && decider->serverStatus != "VOTING1";
    const std::string counts = voteOver ? R"({"STATUS":"OK","VOTES":{"voto1_duca":2,"voto1_rigoletto":6}})"
                                        : R"({"STATUS":"OK","VOTES":{"voto1_duca":2,"voto1_rigoletto":1}})";
    if (!voteOver) return ScriptedTransport::Delayed{HttpResponse::answer(200, counts)};
    if (!k.delay) return std::nullopt;
    if (k.fails) return ScriptedTransport::Delayed{HttpResponse::failure("Couldn't connect to server")};
    return ScriptedTransport::Delayed{HttpResponse::answer(200, counts), *k.delay};
  });
  auto& c = startAuthoredShow();
  decider = &c;
  c.SetSliderAndClipTime(1255.3f);
  c.Play();
  ScopedLogCapture capture;
  while (c.GetClipTime() < 1260.0f) world.advance(1.0 / 60.0);
  EXPECT_EQ(state->VotingGroup[0].Element[1].Result, 1);  // what the poll brought
  run(4.0);
  EXPECT_TRUE(capture->contains(LogLevel::Info, k.logged)) << k.logged;
  EXPECT_GE(c.GetClipTime(), k.target);
  EXPECT_LT(c.GetClipTime(), k.target + 4.0f);  // jumped, then played on
  EXPECT_EQ(capture->contains(LogLevel::Warning, "No counts answer for VOTING1"), !k.delay || k.fails);
  // Written again as soon as the show has jumped; still "OK", which the phones must read to close
  // their vote.
  EXPECT_EQ(lineAfter(capture->entries(), "Branch jump to"), "Status written: OK");
}

// The phones ask for the status once a second and close their vote only on "OK": at a vote's end
// "OK" stays on the server for two whole ticks, though the show has jumped to its branch, so that
// every phone reads it; then the branch's own status follows.
TEST_F(Branching, OkStaysWrittenForTwoTicksAfterAVoteThenTheBranchsStatus) {
  auto& c = startAuthoredShow();
  c.SetSliderAndClipTime(1257.3f);
  c.Play();
  run(8.0);
  const std::string prefix = "send_data&key=STATUS&value=";
  const auto writes = sentMatching(prefix);
  std::optional<double> firstOk, branchStatus;
  for (std::size_t i = 1; i < writes.size(); ++i) {
    const std::string status = writes[i].query.substr(prefix.size());
    if (!firstOk && status == "OK" && writes[i - 1].query.ends_with("VOTING1")) firstOk = writes[i].time;
    if (firstOk && !branchStatus && status != "OK") {
      branchStatus = writes[i].time;
      EXPECT_EQ(status, "IN_PROGRESS");
    }
  }
  ASSERT_TRUE(firstOk);
  ASSERT_TRUE(branchStatus);
  EXPECT_NEAR(*branchStatus - *firstOk, 2.0, 1e-6);
  EXPECT_GE(c.GetClipTime(), 1299.01f) << "the show jumped meanwhile";
}

INSTANTIATE_TEST_SUITE_P(
    Counts, VoteDecision,
    ::testing::Values(
        DecisionCase{"answers at once", 0.0, false, 1299.01f, "VOTING1 ended, Duca 2, Rigoletto 6, counts asked at its end"},
        DecisionCase{"answers in 1.5 s", 1.5, false, 1299.01f, "Duca 2, Rigoletto 6, counts asked at its end"},
        DecisionCase{"never answers", std::nullopt, false, 3353.5f, "Duca 2, Rigoletto 1, no counts answer within 2.00 s"},
        DecisionCase{"fails", 0.0, true, 3353.5f, "Duca 2, Rigoletto 1, no counts answer within 2.00 s"}));

// Played from a whole second at start-up, as a headless rehearsal does: the ticks fall between
// whole seconds, as live ones do, so a boundary between two cues is never read as "OK".
TEST_F(Branching, VirtualTicksFallBetweenWholeSeconds) {
  auto& c = start(sheet({{"IN_PROGRESS", 0}, {"IN_PROGRESS", 3}, {"VOTING1", 5}, {"VOTING1", 9}, {"OK", 12},
                         {"IN_PROGRESS", 20}, {"OK", 4000}}));
  c.Play();
  const double playedAt = world.time();
  ScopedLogCapture capture;
  run(11.9);
  EXPECT_FALSE(capture->contains(LogLevel::Info, "Status written: OK")) << "a boundary read as OK";
  EXPECT_FALSE(capture->contains(LogLevel::Info, "Branch jump")) << "the split vote ended early";
  run(3.0);
  EXPECT_TRUE(capture->contains(LogLevel::Info, "Branch jump to FirstBranchRigoletto"));
  const auto writes = sentMatching("send_data&key=STATUS");
  for (std::size_t i = 1; i < writes.size(); ++i) {  // after the one at start-up
    const double position = writes[i].time - playedAt;
    const double fraction = position - std::floor(position);
    EXPECT_GT(std::min(fraction, 1.0 - fraction), 0.1) << "a tick at " << position << " s of the track";
  }
}

TEST_F(Branching, NoJumpWithoutOkAfterTheVoteNorFromVoting3Or5) {
  auto& c = start(sheet({{"IN_PROGRESS", 0}, {"VOTING1", 100}, {"IN_PROGRESS", 110}, {"VOTING3", 200},
                         {"OK", 210}, {"VOTING5", 300}, {"OK", 310}, {"OK", 5300}}));
  // Off the whole second, so that no tick lands exactly on a boundary (which derives "OK").
  for (float from : {105.3f, 205.3f, 305.3f}) {
    c.SetSliderAndClipTime(from);
    c.Play();
    run(10.0);
    c.Pause();
    EXPECT_NEAR(c.GetClipTime(), from + 10.0f, 0.05f) << "from " << from;
  }
}

TEST_F(Branching, AnOperatorSeekFromAVoteIntoOkAlsoJumps) {
  auto& c = startAuthoredShow();
  votesBody = R"({"STATUS":"OK","VOTES":{"voto1_duca":1,"voto1_rigoletto":5}})";
  run(0.5);  // past the first tick's phase: from here each run(1.1) holds one tick
  c.SetSliderAndClipTime(1100.0f);  // in the first vote
  run(1.1);
  EXPECT_EQ(c.serverStatus, "VOTING1");
  c.SetSliderAndClipTime(500.0f);  // into the investigation: no jump
  run(1.1);
  EXPECT_FLOAT_EQ(c.GetClipTime(), 500.0f);
  c.SetSliderAndClipTime(1100.0f);
  run(1.1);
  c.SetSliderAndClipTime(1270.0f);  // into the "OK" cue after the vote
  run(1.1);
  EXPECT_FLOAT_EQ(c.GetClipTime(), 1299.01f);
  EXPECT_EQ(c.serverStatus, "OK");  // kept until the next tick
}

TEST_F(Branching, EndOfTheLastSectionGoesOnAtTolvaneInTheSameFrame) {
  auto& c = startAuthoredShow();
  c.SetClipTime(5231.0f);
  world.advance(1.0 / 60.0);
  EXPECT_FLOAT_EQ(c.GetClipTime(), 3006.0f);
  EXPECT_FLOAT_EQ(c.Slider->value(), 3006.0f / 5235.0f);
}

TEST_F(Branching, TheStopWindowStopsTheShowAndKeepsItThere) {
  auto& c = startAuthoredShow();
  c.SetSliderAndClipTime(3351.5f);
  c.Play();
  ScopedLogCapture capture;
  run(1.0);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(capture->contains(LogLevel::Info, "Show stopped at 3352.0"));
  EXPECT_NEAR(c.GetClipTime(), 3352.0f, 0.05f);  // not back at the opening
  // Both ends belong to the window. The rule is applied at once, so the position it reads is
  // exactly the one sought to.
  struct Case {
    float position;
    bool stops;
  };
  for (auto [position, stops] : {Case{3351.99f, false}, Case{3352.0f, true}, Case{3352.5f, true},
                                 Case{3353.0f, true}, Case{3353.01f, false}}) {
    SCOPED_TRACE(position);
    c.SetClipTime(position);
    c.Play();
    c.ApplyEndOfTrackRules();
    EXPECT_EQ(player->isPlaying(), !stops);
    EXPECT_FLOAT_EQ(c.GetClipTime(), position);
    c.Pause();
  }
  // Paused in the window, a seek there keeps its place too.
  c.SetClipTime(3352.5f);
  world.advance(1.0 / 60.0);
  EXPECT_FLOAT_EQ(c.GetClipTime(), 3352.5f);
}

}  // namespace
}  // namespace zv
