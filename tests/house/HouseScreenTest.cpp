// The house scene over a scripted server on the virtual clock: panels, bars, reveal, the server
// away and back, and that it only ever reads.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "HouseFixture.h"
#include "app/screens/VotePercentages.h"
#include "console/StatusRules.h"
#include "house/HousePoll.h"
#include "house/HouseTexts.h"
#include "platform/qr/QrDecoder.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/Texture.h"
#include "shared/ClueType.h"
#include "support/PngSize.h"
#include "ui/Image.h"
#include "ui/UiRenderer.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;

using HouseScreenTest = HouseFixture;

// What the real decoder reads in a drawn picture.
std::optional<std::string> decodeQr(const Texture& picture) {
  // The decoder takes camera frames, so the picture is copied row by row, four bytes to a pixel.
  CameraFrame frame{picture.width(), picture.height(), {}, 1};
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const std::uint32_t p = picture.pixel(x, y);
      frame.rgba.insert(frame.rgba.end(), {std::uint8_t(p >> 24), std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)});
    }
  }
  return QrDecoder().decode(frame);
}

TEST_F(HouseScreenTest, EachStatusShowsItsPanel) {
  struct Case {
    const char* status;
    int panel;  // 0 join, 1 clues, 2 vote
  };
  // VOTING2 gives way to INVESTIGATION2 here and not to OK, because an OK right after a vote
  // brings up the reveal, which this test expects to stay hidden throughout.
  for (const Case& c : {Case{"NOT_STARTED", 0}, Case{"INVESTIGATION1", 1}, Case{"IN_PROGRESS", 0},
                        Case{"VOTING2", 2}, Case{"INVESTIGATION2", 1}, Case{"OK", 0}}) {
    SCOPED_TRACE(c.status);
    status = c.status;
    // Reads go out once a second from t = 0, and the one due as a run ends falls into the next
    // run. A status set here is therefore read at the start of this second.
    run(1.0);
    EXPECT_EQ(showing(view().join.root), c.panel == 0);
    EXPECT_EQ(showing(view().clues.root), c.panel == 1);
    EXPECT_EQ(showing(view().vote.root), c.panel == 2);
    EXPECT_FALSE(showing(view().reveal.root));
  }
  status = "NOT_STARTED";
  run(1.0);
  EXPECT_EQ(text(view().join.title), HouseTexts::kBeforeTheShow);
  status = "IN_PROGRESS";
  run(1.0);
  EXPECT_EQ(text(view().join.title), HouseTexts::kBetweenPhases);
  // The address for people drops the scheme and the final slash, while the QR code holds the whole
  // URL.
  EXPECT_EQ(text(view().join.address), "192.168.1.10:8080");
  status = "VOTING2";
  run(1.0);
  // Statuses count votes from 1 and the groups count from 0, so VOTING2 is group 1.
  EXPECT_EQ(text(view().vote.question), state->VotingGroup[1].Question);
  EXPECT_EQ(text(view().vote.options[0].name), state->VotingGroup[1].Element[0].VotableName);
  EXPECT_EQ(text(view().vote.options[1].name), state->VotingGroup[1].Element[1].VotableName);
}

TEST_F(HouseScreenTest, ThePhoneCountShowsOnlyWhatTheServerSays) {
  // A count shows only for an OK answer whose PHONES is a number. Zero is a count like any other
  // and shows; a quoted "812", an error status or a body that is not JSON leaves the label empty.
  // The bad answers come after good ones, so they also prove that an old count is cleared.
  const struct {
    std::optional<std::string> presence;
    std::string shown;
  } cases[] = {
      {std::nullopt, ""},  // an older server: an error
      {R"({"STATUS":"OK","PHONES":812,"VOTED":{"0":640,"1":0,"2":0,"3":0}})", "812 telefoni collegati"},
      {R"({"STATUS":"OK","PHONES":1,"VOTED":{}})", "1 telefono collegato"},
      {R"({"STATUS":"OK","PHONES":"812"})", ""},
      {R"({"STATUS":"ERROR","PHONES":812})", ""},
      {R"({"STATUS":"OK","PHONES":0})", "0 telefoni collegati"},
      {"<html>502</html>", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.presence.value_or("error answer"));
    presence = c.presence;
    run(1.0);
    EXPECT_TRUE(showing(view().join.root));
    EXPECT_EQ(text(view().join.phones), c.shown);
  }
}

TEST_F(HouseScreenTest, TheBarsGlideToTheCountsAsTheyArrive) {
  status = "VOTING1";
  run(1.0);
  ASSERT_TRUE(showing(view().vote.root));
  // No votes at all count as an even split, so the bars start from the middle.
  EXPECT_FLOAT_EQ(view().vote.options[0].bar->fillAmount, 0.5f);
  EXPECT_EQ(text(view().vote.options[0].percent), "50%");
  EXPECT_EQ(text(view().vote.counts), "0 voti");

  const struct {
    int duca, rigoletto;
  } steps[] = {{3, 1}, {3, 9}, {40, 40}, {2000, 1}};
  for (const auto& step : steps) {
    SCOPED_TRACE(std::to_string(step.duca) + " to " + std::to_string(step.rigoletto));
    votes = {{"voto1_duca", step.duca}, {"voto1_rigoletto", step.rigoletto}};
    // Taken before the new counts arrive, since this is the share the tween sets out from.
    const float before = screen->shownShare();
    // The expected shares come from voteShares, so the test holds the bars to that rule without
    // repeating its arithmetic.
    const VoteShares target = voteShares(step.duca, step.rigoletto);
    // The next poll brings the counts; half way through the tween the bars are between.
    runToNextAnswer();
    run(HouseScreen::kBarSeconds / 2);
    const float between = view().vote.options[0].bar->fillAmount;
    EXPECT_GT(std::abs(between - before), 0.01f);
    EXPECT_GT(std::abs(target.share0 - between), 0.01f);
    // The product is positive only if both gaps have the same sign, so a bar that moves the wrong
    // way or overshoots fails. Going from 0.5 by way of 0.6 to 0.75 gives 0.1 times 0.15; by way
    // of 0.8 the second gap would be negative.
    EXPECT_EQ((between - before) * (target.share0 - between) > 0, true) << "moving towards the new share";
    EXPECT_NEAR(view().vote.options[1].bar->fillAmount, 1.0f - between, 1e-5);
    // A whole tween length on top of the half already run, so the bars have come to rest.
    run(HouseScreen::kBarSeconds);
    EXPECT_NEAR(view().vote.options[0].bar->fillAmount, target.share0, 1e-5);
    EXPECT_NEAR(view().vote.options[1].bar->fillAmount, target.share1, 1e-5);
    EXPECT_EQ(text(view().vote.options[0].percent), std::to_string(target.percent0) + "%");
    EXPECT_EQ(text(view().vote.options[1].percent), std::to_string(target.percent1) + "%");
    EXPECT_EQ(text(view().vote.counts), HouseTexts::votesSoFar(step.duca + step.rigoletto));
  }
  presence = R"({"STATUS":"OK","PHONES":900,"VOTED":{"0":1999,"1":4}})";
  run(1.0);
  // VOTED is keyed by group from 0, so VOTING1 shows the 1999 under "0" and not the 4 under "1".
  // The 2001 votes are the 2000 and 1 of the last step.
  EXPECT_EQ(text(view().vote.counts), "2001 voti · 1999 telefoni hanno votato");
}

TEST_F(HouseScreenTest, TheRevealNamesTheSideTheConsolePlaysTiesIncluded) {
  const struct {
    const char* vote;
    int group;
    int duca, rigoletto;
  } cases[] = {{"VOTING1", 0, 12, 5}, {"VOTING1", 0, 5, 12}, {"VOTING2", 1, 7, 7}, {"VOTING4", 3, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.vote) + " " + std::to_string(c.duca) + " to " + std::to_string(c.rigoletto));
    const auto& options = state->VotingGroup[c.group].Element;
    status = c.vote;
    // Assigning the whole map drops the counts of the case before. The keys are the field names
    // from the voting file, as in the server's answer.
    votes = {{options[0].VotableDBField, c.duca}, {options[1].VotableDBField, c.rigoletto}};
    run(1.0);
    ASSERT_TRUE(showing(view().vote.root));
    status = "OK";
    // Stops just after the answer that ends the vote, so the reveal has only begun and its length
    // can be measured from here.
    runToNextAnswer();
    ASSERT_TRUE(showing(view().reveal.root));
    const bool duca = StatusRules::ducaWins(state.get(), c.group);
    // Pins down the tie in the console's rule: 7 to 7 and 0 to 0 are no win for the first option,
    // so the second one is named.
    EXPECT_EQ(duca, c.duca > c.rigoletto);
    EXPECT_EQ(text(view().reveal.name), options[duca ? 0 : 1].VotableName);
    EXPECT_EQ(text(view().reveal.kicker), c.duca == c.rigoletto ? HouseTexts::kTieKicker : HouseTexts::kRevealKicker);
    if (c.duca == c.rigoletto) {
      EXPECT_EQ(text(view().reveal.line), HouseTexts::kTieLine);
    }
    // A few seconds, then the show goes on.
    run(HouseStage::kRevealSeconds - 0.5);
    // Half a second before its time is up the reveal still stands. The next run takes the clock
    // half a second past it, and the status, still OK, then shows the join panel.
    EXPECT_TRUE(showing(view().reveal.root));
    run(1.0);
    EXPECT_TRUE(showing(view().join.root));
    EXPECT_FALSE(showing(view().reveal.root));
  }
}

TEST_F(HouseScreenTest, TheCluesFoundArriveWithTheirPicturesAndTheStageHoldsTheHall) {
  status = "INVESTIGATION1";
  run(1.0);
  ASSERT_TRUE(showing(view().clues.root));
  EXPECT_EQ(text(view().clues.count), "0");
  for (const auto& slot : view().clues.latest) EXPECT_FALSE(showing(slot.root));

  items = {3, 7, 12, 1, 5};
  run(1.0);
  EXPECT_EQ(text(view().clues.count), "5");
  EXPECT_EQ(text(view().clues.caption), "prove trovate dalla sala");
  // The slots show the latest finds, newest first: from 3, 7, 12, 1, 5 come 5, 1, 12, 7, while the
  // count still says 5. This array needs an entry for each slot in latest.
  const int newestFirst[] = {5, 1, 12, 7};
  for (std::size_t i = 0; i < view().clues.latest.size(); ++i) {
    const auto& slot = view().clues.latest[i];
    ASSERT_TRUE(showing(slot.root)) << i;
    auto clue = world.assets().load<ClueType>(ClueType::AssetPath(newestFirst[i]));
    ASSERT_TRUE(clue);
    EXPECT_EQ(text(slot.title), clue->Name);
    EXPECT_EQ(slot.picture->sprite, world.assets().load<Texture>(clue->Image));
  }
  EXPECT_FALSE(showing(view().clues.wait));
  // The new clue and the wait reach the screen in one answer, and both have to show.
  items.push_back(9);
  wait = true;
  run(1.0);
  EXPECT_TRUE(showing(view().clues.wait));
  EXPECT_EQ(text(view().clues.latest[0].title), world.assets().load<ClueType>("Clues/9")->Name);
  wait = false;
  run(1.0);
  EXPECT_FALSE(showing(view().clues.wait));
}

TEST_F(HouseScreenTest, TheServerGoingAwayLeavesThePictureWithANoticeAndItRecovers) {
  status = "VOTING1";
  votes = {{"voto1_duca", 3}, {"voto1_rigoletto", 1}};
  presence = R"({"STATUS":"OK","PHONES":20,"VOTED":{"0":4}})";
  run(3.0);
  ASSERT_TRUE(showing(view().vote.root));
  EXPECT_FALSE(showing(view().awayNotice));
  const std::string question = text(view().vote.question), percent = text(view().vote.options[0].percent);

  down = true;
  // The server is down from t = 3, so this run loses the reads at 3 and 4 and the next one those
  // at 5 and 6. The notice has to appear during the second run.
  run(2.0);
  EXPECT_FALSE(showing(view().awayNotice)) << "one or two lost reads are nothing to tell the hall";
  run(2.0);
  EXPECT_TRUE(showing(view().awayNotice));
  EXPECT_TRUE(showing(view().vote.root));
  EXPECT_EQ(text(view().vote.question), question);
  EXPECT_EQ(text(view().vote.options[0].percent), percent);
  // The votes are 3 and 1 from the last good read, and the phones are the 4 under "0" in the
  // presence answer.
  EXPECT_EQ(text(view().vote.counts), "4 voti · 4 telefoni hanno votato");

  // Back, with the show moved on meanwhile: the vote ended while the screen could not see.
  down = false;
  status = "INVESTIGATION2";
  // One second is enough for a read, and the clues must be up by then: no reveal of the vote comes
  // first.
  run(1.0);
  EXPECT_FALSE(showing(view().awayNotice));
  EXPECT_TRUE(showing(view().clues.root));
}

TEST_F(HouseScreenTest, ItOnlyEverReadsOnceASecond) {
  for (const char* s : {"NOT_STARTED", "INVESTIGATION1", "VOTING1", "OK", "IN_PROGRESS", "VOTING4", "OK"}) {
    status = s;
    run(2.0);
  }
  down = true;
  run(5.0);
  const std::string prefix = std::string(kServer) + "?";
  std::size_t stateReads = 0, presenceReads = 0;
  for (const auto& url : transport->sentUrls()) {
    // The check allows the two reading queries and nothing else, so a request that changes the
    // show's state fails here.
    ASSERT_TRUE(url == prefix + "inv_result" || url == prefix + "get_presence") << url;
    (url == prefix + "inv_result" ? stateReads : presenceReads)++;
  }
  // One of each a second, from t = 0.
  EXPECT_EQ(stateReads, 19u);
  // Seven statuses of 2 s and 5 s without a server make 19 s, which holds the reads at t = 0 to
  // 18. The one due at 19 would need another frame. Failed reads are neither repeated at once nor
  // spaced further apart.
  EXPECT_EQ(presenceReads, 19u);
}

// An answer that comes back after a newer one is stale: the picture never turns back.
TEST_F(HouseScreenTest, ALateAnswerDoesNotTurnThePictureBack) {
  transport->setDelayedResponder([this](const std::string& url) -> std::optional<ScriptedTransport::Delayed> {
    auto response = answer(url);
    // The delay is settled when the request goes out, from the status at that moment, so changing
    // the status later does not hurry the slow answer.
    const bool slow = status == "VOTING1";
    // answer returns a response on each of its paths, so the optional can be dereferenced without
    // a check.
    return ScriptedTransport::Delayed{*response, slow ? 1.6 : 0.0};
  });
  status = "VOTING1";  // asked at t = 0, answered at 1.6
  run(0.9);
  status = "INVESTIGATION1";  // asked at t = 1, answered at once
  // This ends at t = 1.9, after the slow answer of 1.6 has come in, so the clues still showing
  // means that it was dropped.
  run(1.0);
  EXPECT_TRUE(showing(view().clues.root));
  EXPECT_FALSE(showing(view().vote.root));
}

// An address no QR code can hold leaves the code out, logged, and the address still shows.
TEST(HouseScene, AJoinAddressTooLongForACodeShowsTheAddressAlone) {
  World world;
  HttpClient::install(world, std::make_shared<ScriptedTransport>());
  // The largest QR code holds 2953 bytes, so 4000 letters cannot fit.
  const std::string url = "http://theatre.test/" + std::string(4000, 'a');
  World::ConstructionScope scope(world);
  auto& screen = buildHouseScene(world, {std::make_shared<ServerData>(loadVotingFile(defaultVotingFile())), url, 2.0});
  EXPECT_FALSE(screen.View.join.code->sprite);
  EXPECT_FALSE(screen.View.join.code->object().parent()->activeSelf()) << "the white card is left out";
  // An address with a path is broken after the host, and the path keeps its leading slash on the
  // new line.
  EXPECT_EQ(screen.View.join.address->text, "theatre.test\n/" + std::string(4000, 'a'));
}

// The address keeps to its column whatever its length (a person looks at build/house-shots).
TEST(HouseScene, ALongerAddressStepsDownAndStillScans) {
  // getenv gives null when the variable is not set, and the pictures then go to the temporary
  // folder.
  const char* buildDir = std::getenv("ZEVARINTE_BUILD_DIR");
  const fs::path out = fs::path(buildDir ? buildDir : fs::temp_directory_path().string()) / "house-shots";
  fs::create_directories(out);
  for (const std::string url : {"http://zevarinte.teatro.local/", "https://teatro-comunale.example.org:8443/zevarinte/"}) {
    SCOPED_TRACE(url);
    World world;
    HttpClient::install(world, std::make_shared<ScriptedTransport>());
    {
      // The inner braces end the construction scope before the first frame runs.
      World::ConstructionScope scope(world);
      buildHouseScene(world, {std::make_shared<ServerData>(loadVotingFile(defaultVotingFile())), url, 2.0});
    }
    world.advance(1.0 / 30.0);
    UiRenderer renderer(world, SdlCanvas::offscreen(1280, 720));
    // The length of the URL tells the files apart, so an address added to the list needs a length
    // of its own or it overwrites another picture.
    const fs::path file = out / ("join-address-" + std::to_string(url.size()) + ".png");
    ASSERT_TRUE(renderer.saveScreenshot(file));
    EXPECT_EQ(decodeQr(*renderer.canvas().capture()), url);
  }
}

// Pictures of every panel as the projector shows them, at full size and at 1280 x 720, written
// under the build folder for a person to look at; the join code must scan from either.
TEST_F(HouseScreenTest, EveryPanelDrawsAndTheJoinCodeScans) {
  const char* buildDir = std::getenv("ZEVARINTE_BUILD_DIR");
  const fs::path out = fs::path(buildDir ? buildDir : fs::temp_directory_path().string()) / "house-shots";
  fs::create_directories(out);
  presence = R"({"STATUS":"OK","PHONES":812,"VOTED":{"0":640,"1":0,"2":0,"3":0}})";
  struct Shot {
    const char* name;
    std::function<void()> setUp;
  };
  // The order matters, as each setUp changes only part of what the shot before it left. The wait
  // adds a clue to those of the clues shot, the reveal needs the vote shown just before it, and
  // away comes last because the server then stays down until the reset after the loop.
  const Shot shots[] = {
      {"join", [&] { status = "NOT_STARTED"; }},
      {"clues", [&] { status = "INVESTIGATION1"; items = {4, 11, 2, 15, 8}; }},
      {"wait", [&] { wait = true; items.push_back(6); }},
      {"vote", [&] { wait = false; status = "VOTING1"; votes = {{"voto1_duca", 412}, {"voto1_rigoletto", 228}}; }},
      {"reveal", [&] { status = "OK"; }},
      {"tie", [&] { status = "VOTING2"; votes = {{"voto2_duca", 300}, {"voto2_rigoletto", 300}}; }},
      {"vote-long", [&] { status = "VOTING4"; votes = {{"voto3_duca", 90}, {"voto3_rigoletto", 210}}; }},
      {"between", [&] { status = "IN_PROGRESS"; }},
      {"away", [&] { down = true; }},
  };
  for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
    UiRenderer renderer(world, SdlCanvas::offscreen(width, height));
    for (const auto& shot : shots) {
      SCOPED_TRACE(std::string(shot.name) + " at " + std::to_string(width));
      shot.setUp();
      const std::string name = shot.name;
      // away needs time for enough lost reads to bring up the notice, and between has to outlast a
      // reveal of the vote before it.
      run(name == "away" ? 4.0 : name == "between" ? HouseStage::kRevealSeconds + 1 : 2.0);
      // A tie takes two steps: the run above shows the vote, and only then can OK bring its
      // reveal.
      if (std::string(shot.name) == "tie") {
        status = "OK";
        run(2.0);
      }
      const fs::path file = out / (std::string(shot.name) + "-" + std::to_string(width) + "x" + std::to_string(height) + ".png");
      ASSERT_TRUE(renderer.saveScreenshot(file));
      EXPECT_EQ(pngSize(file), (std::pair<unsigned, unsigned>(width, height)));
      // Both are the join panel, before the show and between phases, and the code must read the
      // same at either size.
      if (std::string(shot.name) == "join" || std::string(shot.name) == "between") {
        EXPECT_EQ(decodeQr(*renderer.canvas().capture()), kJoin);
      }
    }
    // The second size goes through the same world, so what the shots left is undone here. With the
    // server still down, the first shot could not read its status. The status itself needs no
    // reset, since that shot sets it.
    down = false;
    wait = false;
    items.clear();
    votes.clear();
  }
}

}  // namespace
}  // namespace zv::test
