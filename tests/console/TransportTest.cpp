// Start-up, transport operations and the timeline blocks.
#include "ConsoleFixture.h"
#include "engine/Log.h"
#include "ui/Button.h"
#include "ui/EventSystem.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"
#include "ui/Text.h"

namespace zv {
namespace {

using Transport = test::ConsoleFixture;

std::shared_ptr<Timecodes> hourSheet() {
  return test::ConsoleFixture::sheet({{"IN_PROGRESS", 0}, {"VOTING1", 900}, {"OK", 3600}});
}

// However the player was left, the show waits for the operator.
TEST_F(Transport, StartUpPausesAPlayingPlayer) {
  player->setTrackLength(3610);
  player->play();
  buildConsoleScene(world, {hourSheet(), state, player, jingle});
  world.advance(1.0 / 60.0);
  EXPECT_FALSE(player->isPlaying());
  const double held = player->position();
  run(5.0);
  EXPECT_DOUBLE_EQ(player->position(), held);
}

// Without a sheet, or with one that lasts nothing, there is no timeline to draw: that is said once
// and the console runs on.
TEST_F(Transport, NoUsableSheetMeansNoTimelineAndOneError) {
  for (auto unusable : {std::shared_ptr<Timecodes>(), sheet({{"OK", 0}})}) {
    SCOPED_TRACE(unusable ? "a sheet of no length" : "no sheet");
    World fresh;
    ScopedLogCapture log;
    auto& c = buildConsoleScene(fresh, {unusable, state, player, jingle});
    fresh.advance(1.0 / 60.0);
    EXPECT_NO_THROW(fresh.runFor(2.0));
    EXPECT_EQ(log->count(LogLevel::Error), 1u);
    EXPECT_TRUE(log->contains(LogLevel::Error, "The console has no usable cue sheet: no timeline"));
    ASSERT_TRUE(c.TimelineGO);
    EXPECT_EQ(c.TimelineGO->childCount(), 1u);  // the playhead alone
  }
}

TEST_F(Transport, StartsPausedAtZeroWithOnlyPlayPressable) {
  player->setPosition(0);
  auto& c = start(hourSheet());
  EXPECT_FLOAT_EQ(c.Slider->value(), 0.0f);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(c.PlayButton->interactable);
  EXPECT_FALSE(c.PauseButton->interactable);
  c.PlayButton->press();
  world.advance(1.0 / 60.0);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_FALSE(c.PlayButton->interactable);
  EXPECT_TRUE(c.PauseButton->interactable);
}

TEST_F(Transport, SeeksScaleByTheCueSheetDuration) {
  auto& c = start(hourSheet());
  c.SetClipPercentage(0.5f);
  EXPECT_FLOAT_EQ(c.GetClipTime(), 1800.0f);
  c.SetSliderAndClipTime(900.0f);
  EXPECT_FLOAT_EQ(c.Slider->value(), 0.25f);
  EXPECT_FLOAT_EQ(c.GetClipTime(), 900.0f);
  c.SetClipTime(5.0f);
  c.RewindNSeconds(10);  // the player keeps seeks within the track
  EXPECT_FLOAT_EQ(c.GetClipTime(), 0.0f);
}

TEST_F(Transport, SliderFollowsThePositionUnlessHeld) {
  auto& c = start(hourSheet());
  c.Play();
  run(36.0);
  EXPECT_NEAR(c.Slider->value(), 0.01f, 0.0002f);
  c.Slider->onPress.invoke();  // the operator takes the slider
  c.Slider->setValue(0.5f);
  run(10.0);
  EXPECT_FLOAT_EQ(c.Slider->value(), 0.5f);
  EXPECT_NEAR(c.GetClipTime(), 46.0f, 0.1f);
  c.Slider->onRelease.invoke();  // and lets go: the track seeks there
  EXPECT_FLOAT_EQ(c.GetClipTime(), 1800.0f);
  run(36.0);
  EXPECT_NEAR(c.Slider->value(), 0.51f, 0.0002f);
}

TEST_F(Transport, SpaceBarToggle) {
  auto& c = start(hourSheet());
  c.TogglePlayPause();
  EXPECT_TRUE(player->isPlaying());
  c.TogglePlayPause();
  EXPECT_FALSE(player->isPlaying());
}

// The window's keys, as the SDL pump delivers them: a held key sends repeats after the first press.
TEST_F(Transport, KeysPlayPauseAndSkipAHeldSpaceBarTogglesOnce) {
  auto& c = start(hourSheet());
  auto& events = EventSystem::of(world);
  bindConsoleKeys(events, c);
  auto key = [&](Key k, bool repeat) {
    auto event = InputEvent::keyDown(k);
    event.repeat = repeat;
    events.dispatch(event);
  };
  key(Key::Space, false);
  for (int i = 0; i < 5; ++i) key(Key::Space, true);
  EXPECT_TRUE(player->isPlaying());
  key(Key::Space, false);
  key(Key::Space, true);
  EXPECT_FALSE(player->isPlaying());

  c.SetClipTime(100.0f);
  key(Key::Right, false);
  key(Key::Right, true);  // holding an arrow keeps skipping
  EXPECT_FLOAT_EQ(c.GetClipTime(), 100.0f + 2 * kSkipSeconds);
  key(Key::Left, false);
  EXPECT_FLOAT_EQ(c.GetClipTime(), 100.0f + kSkipSeconds);
}

TEST_F(Transport, TimelineHasABlockPerCueSpanningItsShare) {
  auto& c = start(test::ConsoleFixture::sheet({{"IN_PROGRESS", 0}, {"VOTING1", 900}, {"OK", 3600}}));
  Object& timeline = *c.TimelineGO;
  // Blocks go first, in reverse cue order, ahead of the playhead that was there before.
  ASSERT_EQ(timeline.childCount(), 3u);
  EXPECT_EQ(timeline.child(2)->name(), "Playhead");
  Object& first = *timeline.child(1);
  Object& second = *timeline.child(0);
  EXPECT_EQ(first.name(), "TimelineElement(Clone)");
  auto* a = first.getComponent<RectTransform>();
  auto* b = second.getComponent<RectTransform>();
  EXPECT_FLOAT_EQ(a->anchorMin.x, 0.0f);
  EXPECT_FLOAT_EQ(a->anchorMax.x, 0.25f);
  EXPECT_FLOAT_EQ(b->anchorMin.x, 0.25f);
  EXPECT_FLOAT_EQ(b->anchorMax.x, 1.0f);
  EXPECT_FLOAT_EQ(b->anchorMin.y, 0.0f);
  EXPECT_FLOAT_EQ(b->anchorMax.y, 1.0f);
  EXPECT_EQ(second.child(0)->getComponent<Text>()->text, "cue 1");

  // A click seeks to the cue's start without starting playback.
  ASSERT_TRUE(second.getComponent<Button>()->press());
  EXPECT_FLOAT_EQ(c.GetClipTime(), 900.0f);
  EXPECT_FLOAT_EQ(c.Slider->value(), 0.25f);
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(Transport, OneEntrySheetHasNoBlocks) {
  auto& c = start(test::ConsoleFixture::sheet({{"OK", 600}}));
  EXPECT_EQ(c.TimelineGO->childCount(), 1u);  // the playhead alone
}

TEST_F(Transport, OutOfOrderBlocksAreKeptAsTheyCome) {
  auto& c = start(test::ConsoleFixture::sheet({{"IN_PROGRESS", 0}, {"OK", 800}, {"VOTING1", 200}, {"OK", 1000}}));
  auto* middle = c.TimelineGO->child(1)->getComponent<RectTransform>();  // cue 1: 800 .. 200
  EXPECT_GT(middle->anchorMin.x, middle->anchorMax.x);
}

}  // namespace
}  // namespace zv
