// What the operator reads: the status panel's texts, the server light and the drawn window.
#include "ConsoleFixture.h"
#include "engine/Log.h"
#include "console/AudiencePresence.h"
#include "console/ConsoleColors.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/Texture.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/LayoutController.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/UiRenderer.h"

namespace zv {
namespace {

// Reads the panel through the scene's objects by path, so a test must call start() before either
// helper.
class Panel : public test::ConsoleFixture {
 protected:
  // A missing label fails the test but returns "" instead of stopping, so the remaining checks
  // still run and report.
  std::string text(const std::string& path) {
    Object* object = world.find("Canvas")->findChild(path);
    auto* label = object ? object->getComponent<Text>() : nullptr;
    EXPECT_TRUE(label) << "no label at Canvas/" << path;
    return label ? label->text : "";
  }
  Color light() { return world.find("Canvas")->findChild("Header/ServerLight")->getComponent<Image>()->color; }
};

// The first vote runs from 1080 s to 1260 s. 1100 s is 18 minutes and 20 seconds, and the track's
// 5235 s give 1:27:15.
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
  // rfind with position 0 can match only at the start, so this checks the opening words and leaves
  // the rest of the text free.
  EXPECT_EQ(text("Header/Server").rfind("Server raggiungibile", 0), 0u);
  transport->setResponder([](const std::string&) { return HttpResponse::failure("Couldn't connect to server"); });
  // Longer than the one-second poll interval, so at least one items query meets the failing
  // server.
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
  // Amber is timed from the last answer received, while the failure below is timed from the query
  // that got none, so the two moments are noted separately.
  const double lastAnswer = c.serverLink().lastAnswer;
  std::optional<double> firstUnanswered;
  transport->setDelayedResponder([&](const std::string& url) -> std::optional<ScriptedTransport::Delayed> {
    // Only the items query is left hanging; the other requests are still answered, so the light
    // can change only because of the items.
    if (url.find("get_value_hash") == std::string::npos) return ScriptedTransport::Delayed{HttpResponse::answer(200, R"({"STATUS":"OK"})")};
    if (!firstUnanswered) firstUnanswered = world.time();
    return std::nullopt;
  });
  ScopedLogCapture capture;
  while (world.time() < lastAnswer + 1.9) world.advance(1.0 / 60.0);
  // 1.9 s after the last answer is still in time; the next 0.2 s carry the clock past the
  // two-second limit.
  EXPECT_EQ(light(), ConsoleColors::good);
  run(0.2);
  EXPECT_EQ(light(), ConsoleColors::late);
  EXPECT_EQ(text("Header/Server").rfind("Server lento", 0), 0u) << text("Header/Server");
  // Checked before it is dereferenced below. The loop after it stops at 10 s of world time, so a
  // warning that never comes fails the test instead of hanging it.
  ASSERT_TRUE(firstUnanswered);
  while (!capture->contains(LogLevel::Warning, "Request Error") && world.time() < 10.0) world.advance(1.0 / 60.0);
  // The tolerance is three frames of 1/60 s, since the warning is noticed only between frames.
  EXPECT_NEAR(world.time() - *firstUnanswered, 2.0, 0.05);
  EXPECT_TRUE(capture->contains(LogLevel::Warning, "Request Error: no answer within 2.00 s"));
  run(0.1);
  EXPECT_EQ(light(), ConsoleColors::bad);
}

TEST_F(Panel, ShowsThePhonesOnlineAndDuringAVoteHowManyVoted) {
  auto& c = startAuthoredShow();
  c.SetSliderAndClipTime(500.0f);  // the first investigation
  run(1.1);
  EXPECT_EQ(text("AlarmBand/Presence"), "Telefoni collegati: ?") << "a server that does not count phones";
  // VOTED is keyed by voting group. At 500 s no vote is open, so the 640 must not show yet; in
  // VOTING1 the line must take group 0's 640 and not group 3's 5.
  presenceBody = R"({"STATUS":"OK","PHONES":812,"VOTED":{"0":640,"1":0,"2":0,"3":5}})";
  run(1.1);
  EXPECT_EQ(text("AlarmBand/Presence"), "Telefoni collegati: 812");
  c.SetSliderAndClipTime(1100.0f);  // VOTING1: group 0
  run(1.1);
  EXPECT_EQ(text("AlarmBand/Presence"), "Telefoni collegati: 812 · hanno votato: 640");
  // A body that is not JSON, as a proxy might send, must not wipe the figures already shown.
  presenceBody = "<html>502</html>";
  run(1.1);
  EXPECT_EQ(text("AlarmBand/Presence"), "Telefoni collegati: 812 · hanno votato: 640") << "the last answer stands";
  // Counted from start-up over the four runs of 1.1 s, so it includes the queries sent while the
  // server could not count phones.
  EXPECT_EQ(sentMatching("get_presence").size(), 5u) << "once a second";
}

TEST(AudiencePresence, ReadsOnlyAnOkAnswerWithACount) {
  // The key "x" is no group number and "7" is text, so those two entries are dropped while the
  // rest of the answer is kept.
  auto full = AudiencePresence::read(R"({"STATUS":"OK","PHONES":3,"VOTED":{"0":2,"3":1,"x":9,"1":"7"}})");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->phones, 3);
  EXPECT_EQ(full->voted, (std::map<std::int32_t, std::int64_t>{{0, 2}, {3, 1}}));
  // A group with no entry reads as 0 votes; here group 1's only entry was dropped.
  EXPECT_EQ(full->votedIn(1), 0);
  // Refused in turn: an error status, no count, a count given as text, an array, an empty body and
  // plain text.
  for (const char* refused : {R"({"STATUS":"ERROR","PHONES":3})", R"({"STATUS":"OK"})", R"({"STATUS":"OK","PHONES":"3"})",
                              "[]", "", "not json"}) {
    EXPECT_FALSE(AudiencePresence::read(refused)) << refused;
  }
}

TEST_F(Panel, ShowsTheWaitFlagAndClearsItByHand) {
  // Set before start(), so that the first items query already gets it.
  itemsBody = R"({"STATUS":"OK","ITEMS":[],"WAIT":"YES"})";
  start(sheet({{"IN_PROGRESS", 0}, {"OK", 600}}));
  run(0.1);
  EXPECT_EQ(text("Controls/Info/Wait"), "Telefoni in attesa: SÌ");
  EXPECT_EQ(world.find("Canvas")->findChild("Controls/Info/Wait")->getComponent<Text>()->color, ConsoleColors::bad);
  itemsBody = R"({"STATUS":"OK","ITEMS":[],"WAIT":"NO"})";
  run(1.1);
  EXPECT_EQ(text("Controls/Info/Wait"), "Telefoni in attesa: no");
  // Counted before the press, so only the difference matters. No time passes in between: the
  // request must leave within press() itself.
  const auto clears = sentMatching("set_wait_no").size();
  ASSERT_TRUE(world.find("Canvas")->findChild("Controls/Buttons/ClearWait")->getComponent<Button>()->press());
  EXPECT_EQ(sentMatching("set_wait_no").size(), clears + 1);
}

TEST_F(Panel, AStatusWriteTheServerRefusesIsAnErrorAndAnAlarmUntilOneIsAccepted) {
  std::string writeAnswer = R"({"STATUS":"ERROR","VALUE":"unknown status"})";
  // The answer is captured by reference, so assigning to writeAnswer changes what the next status
  // write gets. The items query stays healthy throughout.
  transport->setResponder([&](const std::string& url) -> std::optional<HttpResponse> {
    if (url.find("send_data") != std::string::npos) return HttpResponse::answer(200, writeAnswer);
    return HttpResponse::answer(200, R"({"STATUS":"OK","ITEMS":[],"WAIT":"NO"})");
  });
  // Opened before start(), because the first status write already leaves in the start-up frame.
  ScopedLogCapture capture;
  start(sheet({{"IN_PROGRESS", 0}, {"OK", 600}}));
  Object* alarm = world.find("Canvas")->findChild("AlarmBand/Alarm");
  ASSERT_TRUE(alarm);
  run(0.1);
  EXPECT_TRUE(capture->contains(LogLevel::Error, "The server refused the status OK"));
  EXPECT_TRUE(alarm->activeSelf());
  EXPECT_EQ(text("AlarmBand/Alarm/Text").rfind("Il server rifiuta lo stato OK", 0), 0u) << text("AlarmBand/Alarm/Text");
  // Bodies that neither accept nor refuse the write: the alarm must stay up, since only an "OK"
  // answer proves the status was taken.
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
  Object* alarm = world.find("Canvas")->findChild("AlarmBand/Alarm");
  EXPECT_FALSE(alarm->activeSelf());
  // Opened just before the loss, so the count of one error below covers the loss alone.
  ScopedLogCapture capture;
  player->loseDevice();
  run(5.0);
  EXPECT_TRUE(alarm->activeSelf());
  EXPECT_EQ(text("AlarmBand/Alarm/Text").rfind("AUDIO PERSO", 0), 0u) << text("AlarmBand/Alarm/Text");
  EXPECT_EQ(capture->count(LogLevel::Error), 1u);  // once, not every frame
  EXPECT_TRUE(capture->contains(LogLevel::Error, "The audio device is lost"));
}

TEST_F(Panel, TheWindowDrawsThePlayingCueLit) {
  auto& c = startAuthoredShow();
  // The offscreen picture is as large as the canvas, so one canvas unit is one pixel in the
  // sampling below.
  auto& renderer = UiRenderer::install(world, SdlCanvas::offscreen(1920, 1080));
  c.SetSliderAndClipTime(500.0f);  // the first investigation, 300..1080 s
  // The seek alone does not repaint the blocks; a frame has to run before the window is drawn.
  world.advance(1.0 / 60.0);
  renderer.render();
  auto shot = renderer.canvas().capture();
  ASSERT_TRUE(shot);
  // The middle of the investigation's block (cue 1; blocks stand in reverse cue order), as laid out.
  Object& timeline = *c.TimelineGO;
  // The sheet's last entry is the end mark and has no block of its own.
  const std::size_t blocks = c.Timecodes->Timecode.size() - 1;
  // Cue i is child blocks - 1 - i. With 5 blocks, children 0 to 4 hold cues 4 to 0, so cue 1 is
  // child 3.
  const auto corners = timeline.child(blocks - 1 - 1)->getComponent<RectTransform>()->canvasCorners();
  // Corners 0 and 2 are opposite, so their mean is the centre. Canvas y grows upwards and picture
  // rows downwards, hence the 1080 - y below: a centre at y 700 is row 380, and the 40 added moves
  // down to row 420.
  const Vector2 middle{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
  // A little below the middle, clear of the block's name.
  const std::uint32_t pixel = shot->pixel(static_cast<int>(middle.x), 1080 - static_cast<int>(middle.y) + 40);
  const Color investigation = ConsoleColors::forStatus("INVESTIGATION1");
  const int green = static_cast<int>((pixel >> 16) & 0xFF);
  // The margin of 20 out of 255 keeps rounding from passing an unlit block as a lit one.
  EXPECT_GT(green, static_cast<int>(investigation.g * 255) + 20);  // lit, brighter than its kind's colour
}

// Equality compares the floats exactly, so even a slight shift of a panel counts as a move.
struct Box {
  float left, bottom, right, top;
  bool operator==(const Box&) const = default;
};

// Where the layout put an object, in canvas space.
Box boxOf(const Object& object) {
  const auto c = object.getComponent<RectTransform>()->canvasCorners();
  return {c[0].x, c[0].y, c[2].x, c[2].y};
}

// Direct children only, in child order. For the canvas these are the panels themselves, so the
// alarm inside its band is not in the list.
std::vector<Box> boxesOf(const Object& parent) {
  std::vector<Box> out;
  for (auto* child : parent.children()) out.push_back(boxOf(*child));
  return out;
}

// The window's panels stand one under another inside it, none over another, and an alarm coming
// up moves nothing.
TEST_F(Panel, ThePanelsStackInsideTheWindowAndAnAlarmMovesNothing) {
  start(sheet({{"IN_PROGRESS", 0}, {"OK", 600}}));
  Object& canvas = *world.find("Canvas");
  // Laid out by hand, so the rectangles are current when they are read; the same is done again
  // after the alarm comes up.
  LayoutController::applyTree(canvas);
  const std::vector<std::string> order{"Header", "Status", "AlarmBand", "Timeline", "Slider", "Controls", "Votes"};
  // Starts at the canvas's top edge and then carries the bottom of the panel just checked, so the
  // names above must be listed from top to bottom. Panels may touch but not overlap.
  float above = 1080;
  for (const auto& name : order) {
    SCOPED_TRACE(name);
    Object* panel = canvas.findChild(name);
    ASSERT_TRUE(panel);
    const Box box = boxOf(*panel);
    EXPECT_LE(box.top, above) << "overlaps the panel above";
    EXPECT_GT(box.top, box.bottom);
    EXPECT_GE(box.left, 0);
    EXPECT_LE(box.right, 1920);
    EXPECT_GE(box.bottom, 0);
    above = box.bottom;
  }
  // Side by side in the controls: the three buttons, then the keys, then the phones' lines.
  Object& controls = *canvas.findChild("Controls");
  std::vector<Box> row = boxesOf(*controls.findChild("Buttons"));
  row.push_back(boxOf(*controls.findChild("Keys")));
  row.push_back(boxOf(*controls.findChild("Info")));
  // Compares neighbours only, which is enough because the row was filled from left to right.
  for (std::size_t i = 1; i < row.size(); ++i) EXPECT_LE(row[i - 1].right, row[i].left) << "control " << i;

  // Taken while the alarm is hidden; the check below that it is hidden makes the comparison
  // meaningful.
  const std::vector<Box> before = boxesOf(canvas);
  Object* alarm = canvas.findChild("AlarmBand/Alarm");
  ASSERT_FALSE(alarm->activeSelf());
  player->loseDevice();
  run(0.1);
  ASSERT_TRUE(alarm->activeSelf());
  LayoutController::applyTree(canvas);
  EXPECT_TRUE(boxesOf(canvas) == before);
}

// Row i is the vote of entry i of the branching table: its label and its group's counts.
TEST_F(Panel, EachVoteRowShowsItsLabelAndItsGroupsCounts) {
  start(sheet({{"IN_PROGRESS", 0}, {"OK", 600}}));
  for (auto& group : state->VotingGroup) {
    const auto g = static_cast<int>(&group - state->VotingGroup.data());
    // Gives both sides of each group a number of their own, such as 301 and 302 for group 3, so a
    // row that reads the wrong group or swaps the sides shows it.
    group.Element[0].Result = 100 * g + 1;
    group.Element[1].Result = 100 * g + 2;
  }
  world.advance(1.0 / 60.0);
  for (std::size_t row = 0; row < kBranchingVotes.size(); ++row) {
    SCOPED_TRACE(row);
    const std::string path = "Votes/Row" + std::to_string(row) + "/";
    // The row number is not the group number: row 2 shows group 3, so the group must come from the
    // table.
    const int g = kBranchingVotes[row].group;
    EXPECT_EQ(text(path + "Label"), kBranchingVotes[row].rowLabel);
    EXPECT_EQ(text(path + "Count0"), std::to_string(100 * g + 1));
    EXPECT_EQ(text(path + "Count1"), std::to_string(100 * g + 2));
  }
  // Written out as literals because the loop takes its expected values from the same table as the
  // row, and would agree with a wrong entry.
  EXPECT_EQ(text("Votes/Row2/Label"), "Terzo voto (VOTING4)");
  EXPECT_EQ(text("Votes/Row2/Count1"), "302");  // group 3, not group 2
}

}  // namespace
}  // namespace zv
