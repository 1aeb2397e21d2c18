// What the operator reads: the status panel's texts, the server light and the drawn window.
#include "ConsoleFixture.h"
#include "engine/Log.h"
#include "console/ConsoleColors.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/Texture.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/UiRenderer.h"

namespace zv {
namespace {

class Panel : public test::ConsoleFixture {
 protected:
  const std::string& text(const std::string& path) {
    auto* label = world.find("Canvas")->findChild(path)->getComponent<Text>();
    return label->text;
  }
  Color light() { return world.find("Canvas")->findChild("Header/ServerLight")->getComponent<Image>()->color; }
};

TEST_F(Panel, ShowsTheDerivedStatusTheCueAndThePosition) {
  auto& c = startAuthoredShow();
  c.SetSliderAndClipTime(1100.0f);
  world.advance(1.0 / 60.0);
  EXPECT_EQ(text("Status/StatusValue"), "VOTING1");
  EXPECT_EQ(text("Status/CueValue"), "Primo voto");
  EXPECT_EQ(text("Status/PositionValue"), "0:18:20 / 1:27:15");
  c.SetSliderAndClipTime(1080.0f);  // a boundary: in no cue
  world.advance(1.0 / 60.0);
  EXPECT_EQ(text("Status/StatusValue"), "OK");
  EXPECT_EQ(text("Status/CueValue"), "(tra due cue)");
}

TEST_F(Panel, ServerLightFollowsTheItemsQuery) {
  start(sheet({{"IN_PROGRESS", 0}, {"OK", 600}}));
  EXPECT_EQ(light(), ConsoleColors::dim);  // no answer yet
  run(0.1);
  EXPECT_EQ(light(), ConsoleColors::good);
  EXPECT_EQ(text("Header/Server").rfind("Server raggiungibile", 0), 0u);
  transport->setResponder([](const std::string&) { return HttpResponse::failure("Couldn't connect to server"); });
  run(1.2);
  EXPECT_EQ(light(), ConsoleColors::bad);
  EXPECT_EQ(text("Header/Server").rfind("Server NON raggiungibile", 0), 0u);
}

// A server that accepts and never answers: amber once two seconds pass without an answer, a
// failure two seconds after the query that got none, not after the transport's long limit.
TEST_F(Panel, AHungServerTurnsTheLightAmberThenRed) {
  auto& c = start(sheet({{"IN_PROGRESS", 0}, {"OK", 600}}));
  run(0.1);
  ASSERT_EQ(light(), ConsoleColors::good);
  const double lastAnswer = c.serverLink().lastAnswer;
  std::optional<double> firstUnanswered;
  transport->setDelayedResponder([&](const std::string& url) -> std::optional<ScriptedTransport::Delayed> {
    if (url.find("get_value_hash") == std::string::npos) return ScriptedTransport::Delayed{HttpResponse::answer(200, R"({"STATUS":"OK"})")};
    if (!firstUnanswered) firstUnanswered = world.time();
    return std::nullopt;
  });
  ScopedLogCapture capture;
  while (world.time() < lastAnswer + 1.9) world.advance(1.0 / 60.0);
  EXPECT_EQ(light(), ConsoleColors::good);
  run(0.2);
  EXPECT_EQ(light(), ConsoleColors::late);
  EXPECT_EQ(text("Header/Server").rfind("Server lento", 0), 0u) << text("Header/Server");
  ASSERT_TRUE(firstUnanswered);
  while (!capture->contains(LogLevel::Warning, "Request Error") && world.time() < 10.0) world.advance(1.0 / 60.0);
  EXPECT_NEAR(world.time() - *firstUnanswered, 2.0, 0.05);
  EXPECT_TRUE(capture->contains(LogLevel::Warning, "Request Error: no answer within 2.00 s"));
  run(0.1);
  EXPECT_EQ(light(), ConsoleColors::bad);
}

TEST_F(Panel, ShowsTheWaitFlagAndClearsItByHand) {
  itemsBody = R"({"STATUS":"OK","ITEMS":[],"WAIT":"YES"})";
  start(sheet({{"IN_PROGRESS", 0}, {"OK", 600}}));
  run(0.1);
  EXPECT_EQ(text("Wait"), "Telefoni in attesa: SÌ");
  EXPECT_EQ(world.find("Canvas")->findChild("Wait")->getComponent<Text>()->color, ConsoleColors::bad);
  itemsBody = R"({"STATUS":"OK","ITEMS":[],"WAIT":"NO"})";
  run(1.1);
  EXPECT_EQ(text("Wait"), "Telefoni in attesa: no");
  const auto clears = sentMatching("set_wait_no").size();
  ASSERT_TRUE(world.find("Canvas")->findChild("ClearWait")->getComponent<Button>()->press());
  EXPECT_EQ(sentMatching("set_wait_no").size(), clears + 1);
}

TEST_F(Panel, AStatusWriteTheServerRefusesIsAnErrorAndAnAlarmUntilOneIsAccepted) {
  std::string writeAnswer = R"({"STATUS":"ERROR","VALUE":"unknown status"})";
  transport->setResponder([&](const std::string& url) -> std::optional<HttpResponse> {
    if (url.find("send_data") != std::string::npos) return HttpResponse::answer(200, writeAnswer);
    return HttpResponse::answer(200, R"({"STATUS":"OK","ITEMS":[],"WAIT":"NO"})");
  });
  ScopedLogCapture capture;
  start(sheet({{"IN_PROGRESS", 0}, {"OK", 600}}));
  Object* alarm = world.find("Canvas")->findChild("Alarm");
  ASSERT_TRUE(alarm);
  run(0.1);
  EXPECT_TRUE(capture->contains(LogLevel::Error, "The server refused the status OK"));
  EXPECT_TRUE(alarm->activeSelf());
  EXPECT_EQ(text("Alarm/Text").rfind("Il server rifiuta lo stato OK", 0), 0u) << text("Alarm/Text");
  for (const char* answer : {"<html>500</html>", ""}) {
    writeAnswer = answer;
    run(1.1);
    EXPECT_TRUE(alarm->activeSelf()) << answer;
  }
  writeAnswer = R"({"STATUS":"OK"})";
  run(1.1);
  EXPECT_FALSE(alarm->activeSelf());
}

TEST_F(Panel, ALostAudioDeviceIsALastingAlarm) {
  auto& c = start(sheet({{"IN_PROGRESS", 0}, {"OK", 600}}));
  c.Play();
  run(1.0);
  Object* alarm = world.find("Canvas")->findChild("Alarm");
  EXPECT_FALSE(alarm->activeSelf());
  ScopedLogCapture capture;
  player->loseDevice();
  run(5.0);
  EXPECT_TRUE(alarm->activeSelf());
  EXPECT_EQ(text("Alarm/Text").rfind("AUDIO PERSO", 0), 0u) << text("Alarm/Text");
  EXPECT_EQ(capture->count(LogLevel::Error), 1u);  // once, not every frame
  EXPECT_TRUE(capture->contains(LogLevel::Error, "The audio device is lost"));
}

TEST_F(Panel, TheWindowDrawsThePlayingCueLit) {
  auto& c = startAuthoredShow();
  auto& renderer = UiRenderer::install(world, SdlCanvas::offscreen(1920, 1080));
  c.SetSliderAndClipTime(500.0f);  // the first investigation, 300..1080 s
  world.advance(1.0 / 60.0);
  renderer.render();
  auto shot = renderer.canvas().capture();
  ASSERT_TRUE(shot);
  // The middle of the investigation's block (cue 1; blocks stand in reverse cue order), as laid out.
  Object& timeline = *c.TimelineGO;
  const std::size_t blocks = c.Timecodes->Timecode.size() - 1;
  const auto corners = timeline.child(blocks - 1 - 1)->getComponent<RectTransform>()->canvasCorners();
  const Vector2 middle{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
  // A little below the middle, clear of the block's name.
  const std::uint32_t pixel = shot->pixel(static_cast<int>(middle.x), 1080 - static_cast<int>(middle.y) + 40);
  const Color investigation = ConsoleColors::forStatus("INVESTIGATION1");
  const int green = static_cast<int>((pixel >> 16) & 0xFF);
  EXPECT_GT(green, static_cast<int>(investigation.g * 255) + 20);  // lit, brighter than its kind's colour
}

// Row i is the vote of entry i of the branching table: its label and its group's counts.
TEST_F(Panel, EachVoteRowShowsItsLabelAndItsGroupsCounts) {
  start(sheet({{"IN_PROGRESS", 0}, {"OK", 600}}));
  for (auto& group : state->VotingGroup) {
    const auto g = static_cast<int>(&group - state->VotingGroup.data());
    group.Element[0].Result = 100 * g + 1;
    group.Element[1].Result = 100 * g + 2;
  }
  world.advance(1.0 / 60.0);
  for (std::size_t row = 0; row < kBranchingVotes.size(); ++row) {
    SCOPED_TRACE(row);
    const std::string path = "Votes/Row" + std::to_string(row) + "/";
    const int g = kBranchingVotes[row].group;
    EXPECT_EQ(text(path + "Label"), kBranchingVotes[row].rowLabel);
    EXPECT_EQ(text(path + "Count0"), std::to_string(100 * g + 1));
    EXPECT_EQ(text(path + "Count1"), std::to_string(100 * g + 2));
  }
  EXPECT_EQ(text("Votes/Row2/Label"), "Terzo voto (VOTING4)");
  EXPECT_EQ(text("Votes/Row2/Count1"), "302");  // group 3, not group 2
}

}  // namespace
}  // namespace zv
