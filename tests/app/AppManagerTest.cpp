/*
 * Feeds server statuses to AppManager and checks its reactions: voting modals, the alert,
 * vibrations, log lines, the back key and the start of push notifications. The status lives in a
 * ServerData object that test and manager share; announce() changes it and then calls the
 * manager's handler, and the tests advance the world by a frame where work is left to the next
 * update. Test screens, a recording vibrator and a log capture stand in for the real surroundings,
 * so each reaction can be counted or put in order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "TestScreens.h"
#include "app/AppManager.h"
#include "app/ScreenManager.h"
#include "app/alert/NativeAlert.h"
#include "app/device/AppDevice.h"
#include "app/input/Taps.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "platform/camera/ScratchFolder.h"
#include "platform/device/RecordingVibrator.h"
#include "ui/Canvas.h"
#include "ui/EventSystem.h"

namespace zv {
namespace {

using test::Journal;
using test::JournalModal;

// The companion scene's top: screens on a canvas, the device with a recording vibrator, the event
// system on the logical screen, and the app manager on the show state.
class AppManagerTest : public ::testing::Test {
 protected:
  // ScreenManager keeps static state, so it is reset before the screens are built and again in the
  // destructor; otherwise one test's screens would show up in the next.
  AppManagerTest() {
    ScreenManager::ResetStaticState();
    journal = std::make_shared<Journal>();
    test::registerTestScreens(world, journal);
    AppDevice::install(world, {nullptr, vibrator});
    events = &EventSystem::of(world);
    // Taps are given in logical coordinates, so the event system's target gets the same size as
    // the logical screen.
    events->setTargetSize(kLogicalWidth, kLogicalHeight);
    World::ConstructionScope scope(world);
    Object& canvas = world.createObject("Canvas");
    canvas.addComponent<Canvas>();
    screens = &world.createObject("ScreenManager").addComponent<ScreenManager>();
    screens->StartScreen = GameScreens::InventoryScreen;
    screens->canvasRoot = &canvas;
    manager = &world.createObject("AppManager").addComponent<AppManager>();
    // The manager holds the same object as the fixture, so a change made through state is what it
    // reads.
    manager->ServerData = state;
  }
  ~AppManagerTest() override { ScreenManager::ResetStaticState(); }

  // The handler takes no argument, so the status must be stored before the call.
  void announce(ServerStatus status) {
    state->ServerStatus = status;
    manager->OnServerStatusChanged();
  }

  // A closed modal can still be found until a frame removes it, so those pending destruction are
  // left out.
  std::vector<JournalModal*> votingModals() const {
    std::vector<JournalModal*> open;
    for (auto* modal : world.findObjectsOfType<JournalModal>()) {
      if (!modal->object().destroyPending()) open.push_back(modal);
    }
    return open;
  }

  // False both when no alert object exists and when one exists but is not showing.
  bool alertShows() const {
    auto* alert = NativeAlert::find(world);
    return alert && alert->isShowing();
  }

  // Declared before the world, so it is still capturing while the world is destroyed.
  ScopedLogCapture log;
  World world;
  std::shared_ptr<Journal> journal;
  std::shared_ptr<RecordingVibrator> vibrator = std::make_shared<RecordingVibrator>();
  std::shared_ptr<ServerData> state = std::make_shared<ServerData>();
  EventSystem* events = nullptr;
  ScreenManager* screens = nullptr;
  AppManager* manager = nullptr;
};

// One row of the table: the group whose modal must open, or nullopt for none, and whether the
// alert must show with its vibration.
struct StatusCase {
  ServerStatus status;
  std::optional<int> voteGroup;
  bool alert;
};

// A vote opens the modal of its number less one, as Voting4 opens 3, but Voting3 and Voting5 open
// none. The value 99 belongs to no enumerator and must be ignored like an unknown status.
TEST_F(AppManagerTest, EachStatusGetsItsReaction) {
  const StatusCase cases[] = {
      {ServerStatus::NotStarted, std::nullopt, false},     {ServerStatus::InProgress, std::nullopt, false},
      {ServerStatus::Voting1, 0, false},                   {ServerStatus::Voting2, 1, false},
      {ServerStatus::Voting3, std::nullopt, false},        {ServerStatus::Voting4, 3, false},
      {ServerStatus::Voting5, std::nullopt, false},        {ServerStatus::Investigation1, std::nullopt, true},
      {ServerStatus::Investigation2, std::nullopt, true},  {ServerStatus::Ok, std::nullopt, false},
      {ServerStatus::Error, std::nullopt, false},          {static_cast<ServerStatus>(99), std::nullopt, false},
  };
  world.advance(1.0 / 60);
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    // The vibrator counts on through all rows, so each row compares with the count before it.
    const int vibrationsBefore = vibrator->count();
    announce(c.status);
    auto open = votingModals();
    if (c.voteGroup) {
      ASSERT_EQ(open.size(), 1u);
      EXPECT_EQ(open[0]->number, *c.voteGroup);
    } else {
      EXPECT_TRUE(open.empty());
    }
    EXPECT_EQ(alertShows(), c.alert);
    EXPECT_EQ(vibrator->count() - vibrationsBefore, c.alert ? 1 : 0);
    // Clear the stage for the next row.
    for (auto* modal : open) modal->CloseModal();
    if (auto* alert = NativeAlert::find(world)) alert->Press();
    // This frame carries out the removals; without it the next row would begin with leftovers.
    world.advance(1.0 / 60);
  }
}

// The vote follows the status: the same vote announced again opens nothing more, and another vote
// opens its own modal even when the old one (which missed its "OK") is still there.
TEST_F(AppManagerTest, AVoteAnnouncedOpensItsOwnModalOnceAndAnotherVoteOpensEvenOverAnOldOne) {
  announce(ServerStatus::Voting2);
  // Announced again with no frame in between, so the manager cannot rely on an update to notice
  // that the vote is already open.
  announce(ServerStatus::Voting2);
  world.advance(1.0 / 60);
  auto open = votingModals();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0]->number, 1);

  announce(ServerStatus::Voting4);
  world.advance(1.0 / 60);
  open = votingModals();
  ASSERT_FALSE(open.empty());
  // The old modal may or may not still be there, so the test looks only at the last one and checks
  // below that the screen manager holds it as current.
  EXPECT_EQ(open.back()->number, 3) << "the new vote opens, above the old one";
  EXPECT_EQ(screens->currentModal.get(), open.back());

  // Back from a blip of an unknown status, the same vote reopens if its modal went.
  for (auto* modal : open) modal->CloseModal();
  world.advance(1.0 / 60);
  announce(ServerStatus::Error);
  announce(ServerStatus::Voting4);
  world.advance(1.0 / 60);
  open = votingModals();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0]->number, 3);
}

// An unknown status flapping (a damaged answer, then the real one again) does not announce the
// same investigation twice.
TEST_F(AppManagerTest, AnInvestigationBackFromAnUnknownStatusIsNotAnnouncedAgain) {
  announce(ServerStatus::Investigation1);
  // The alert exists as soon as the status is handled, so it can be pressed without a frame in
  // between.
  NativeAlert::find(world)->Press();
  for (int i = 0; i < 5; ++i) {
    announce(ServerStatus::Error);
    announce(ServerStatus::Investigation1);
  }
  world.advance(1.0 / 60);
  EXPECT_FALSE(alertShows());
  // If each return from Error counted as news, there would be 1 + 5 = 6 vibrations.
  EXPECT_EQ(vibrator->count(), 1);
  announce(ServerStatus::Investigation2);
  EXPECT_TRUE(alertShows()) << "the next investigation is news";
}

// A vote that never reached the server is told, once the vote is out of sight.
TEST_F(AppManagerTest, AnUndeliveredVoteIsToldInAnAlertThatWaitsForAnOpenVote) {
  world.advance(1.0 / 60);  // started: the alert's hold is in place
  announce(ServerStatus::Voting2);
  world.advance(1.0 / 60);
  manager->OnVoteUndelivered(0);
  world.advance(1.0 / 60);
  // Asks whether the button can be seen, not whether the alert is showing, because here the alert
  // may be waiting behind the vote.
  EXPECT_FALSE(visibleCentre(world, NativeAlert::ButtonName)) << "the open vote outranks the alert";
  for (auto* modal : votingModals()) modal->CloseModal();
  world.advance(1.0 / 60);
  EXPECT_TRUE(visibleCentre(world, NativeAlert::ButtonName));
  EXPECT_EQ(NativeAlert::find(world)->shownTitle(), AppManager::UndeliveredVoteTitle);
}

TEST_F(AppManagerTest, AnInvestigationVibratesBeforeTheAlertShows) {
  announce(ServerStatus::Investigation1);
  std::vector<std::string> lines;
  for (const auto& entry : log->entries()) lines.push_back(entry.message);
  // Both reactions write to the log, so their positions there give the order. The whole message is
  // compared, which keeps a line that merely contains the word from matching.
  auto vibrate = std::find(lines.begin(), lines.end(), "vibrate");
  auto alert = std::find(lines.begin(), lines.end(),
                         "alert \"ATTENZIONE\": SCANSIONA QR CODE PER TROVARE GLI INDIZI, FAI PRESTO!");
  ASSERT_NE(vibrate, lines.end());
  ASSERT_NE(alert, lines.end());
  EXPECT_LT(vibrate - lines.begin(), alert - lines.begin());
  EXPECT_EQ(vibrator->count(), 1);
}

TEST_F(AppManagerTest, TheAlertsButtonLeadsToTheInvestigationScreen) {
  announce(ServerStatus::Investigation1);
  world.advance(1.0 / 60);
  // Goes through the event system like a finger on the button, where other tests call Press()
  // directly, so this one also covers that the button can be reached.
  ASSERT_TRUE(tapObject(world, *events, NativeAlert::ButtonName));
  EXPECT_FALSE(alertShows());
  ASSERT_TRUE(screens->currentScreen);
  EXPECT_EQ(screens->currentScreen->screenType, GameScreens::InvestigationScreen);
  EXPECT_TRUE(log->contains(LogLevel::Info, "alert pressed \"OK\""));

  // Again, on the investigation screen: nothing changes.
  world.advance(1.0 / 60);
  announce(ServerStatus::Investigation2);
  world.advance(1.0 / 60);
  // A copy, not a reference: the comparison below must see any screen or modal event that the tap
  // adds to the journal.
  const auto before = *journal;
  ASSERT_TRUE(tapObject(world, *events, NativeAlert::ButtonName));
  world.advance(1.0 / 60);
  EXPECT_EQ(*journal, before);
  EXPECT_EQ(screens->currentScreen->screenType, GameScreens::InvestigationScreen);
  EXPECT_EQ(vibrator->count(), 2) << "each announcement vibrates, with no memory of the last";
}

struct BackKeyCase {
  GameScreens screen;
  bool withModal;
  // GoogleTest prints the parameter with this operator, so a failing case names its screen instead
  // of showing raw bytes.
  friend std::ostream& operator<<(std::ostream& out, const BackKeyCase& c) {
    return out << toString(c.screen) << (c.withModal ? " with a vote open" : "");
  }
};

// Adds the parameter to the fixture in a class of its own, so the plain TEST_F tests on
// AppManagerTest stay without one.
class AppManagerBackKeyTest : public AppManagerTest, public ::testing::WithParamInterface<BackKeyCase> {};

TEST_P(AppManagerBackKeyTest, TheBackKeyQuitsOnAnyScreenWithOrWithoutAModal) {
  world.advance(1.0 / 60);
  screens->ChangeScreen(GetParam().screen);
  // Announced after the change of screen, so that the vote opens on the screen under test.
  if (GetParam().withModal) announce(ServerStatus::Voting1);
  world.advance(1.0 / 60);
  // Makes sure the case is really set up: without this check a modal that failed to open would let
  // the test pass for the wrong reason.
  ASSERT_EQ(votingModals().size(), GetParam().withModal ? 1u : 0u);
  EXPECT_FALSE(world.quitRequested()) << "nothing quits before the key";
  // The key is only queued here; the next frame handles it, and the quit request is checked after
  // that.
  events->post(InputEvent::keyDown(Key::Back));
  world.advance(1.0 / 60);
  EXPECT_TRUE(world.quitRequested());
  EXPECT_TRUE(log->contains(LogLevel::Info, "back key: the app quits"));
}

INSTANTIATE_TEST_SUITE_P(Screens, AppManagerBackKeyTest,
                         ::testing::Values(BackKeyCase{GameScreens::InventoryScreen, false},
                                           BackKeyCase{GameScreens::InventoryScreen, true},
                                           BackKeyCase{GameScreens::InvestigationScreen, false},
                                           BackKeyCase{GameScreens::StartScreen, true}));

// Searching for "ush" finds both "push" and "Push" without a case-insensitive comparison.
std::vector<std::string> pushLines(const CapturingLogSink& log) {
  std::vector<std::string> lines;
  for (const auto& entry : log.entries()) {
    if (entry.message.find("ush") != std::string::npos) lines.push_back(entry.message);
  }
  return lines;
}

TEST_F(AppManagerTest, WithoutABrokerPushStaysOffWithOneLine) {
  world.advance(1.0 / 60);
  // A second frame shows that the notice is not repeated: the list below must hold exactly one
  // line.
  world.advance(1.0 / 60);
  EXPECT_FALSE(manager->pushStarted());
  EXPECT_EQ(pushLines(log.sink()), std::vector<std::string>{"push: no broker set, notifications are off"});
}

// The deployment's settings may name the broker and another application identifier.
class AppManagerPushSettingsTest : public AppManagerTest {
 protected:
  // Must be called, and the keys set, before the first frame, since that is when the manager
  // decides about push. The fixture's constructor runs no frame, so there is still time in the
  // test body.
  Settings& useSettings() {
    world.installService(std::make_shared<Settings>(folder / "settings.json"));
    return *world.service<Settings>();
  }
  test::ScratchFolder folder{"app-manager"};
};

TEST_F(AppManagerPushSettingsTest, TheBrokerSettingStartsPushWhenNoneIsGiven) {
  useSettings().setString(AppManager::PushBrokerKey, "mqtt://127.0.0.1:1");  // nobody there: retried
  world.advance(1.0 / 60);
  EXPECT_TRUE(manager->pushStarted());
  // A broker that does not answer is no error in the log: push counts as started while it keeps
  // trying.
  EXPECT_EQ(log->count(LogLevel::Error), 0u);
}

TEST_F(AppManagerPushSettingsTest, AnIdentifierThatIsNotAGuidIsAnErrorAndPushStaysOff) {
  Settings& settings = useSettings();
  settings.setString(AppManager::PushBrokerKey, "mqtt://127.0.0.1:1");
  // The broker is valid here, so the identifier alone keeps push off.
  settings.setString(AppManager::PushAppIdKey, "zevarinte");
  world.advance(1.0 / 60);
  EXPECT_FALSE(manager->pushStarted());
  // Comparing the whole list also shows that no other push line, such as the one about a missing
  // broker, was written.
  EXPECT_EQ(pushLines(log.sink()),
            std::vector<std::string>{"Push notifications off: the application identifier \"zevarinte\" is not a GUID"});
  EXPECT_TRUE(log->contains(LogLevel::Error, "is not a GUID"));
}

TEST(AppManagerIdentifier, TheBuildsIdentifierIsAGuidAndMalformedOnesAreNot) {
  EXPECT_TRUE(AppManager::IsGuid(AppManager::DefaultPushAppId()));
  // Upper-case digits are accepted too.
  EXPECT_TRUE(AppManager::IsGuid("3F6C2A1E-8B4D-4E7A-9C2F-5D1B7E9A0C46"));
  // In turn: empty, no hyphens, one digit short, a letter that is no hex digit, and a hyphen one
  // place too far right. The last keeps the full length of 36, so checking length and characters
  // alone would not catch it.
  for (const char* bad : {"", "3f6c2a1e8b4d4e7a9c2f5d1b7e9a0c46", "3f6c2a1e-8b4d-4e7a-9c2f-5d1b7e9a0c4",
                          "3f6c2a1e-8b4d-4e7a-9c2f-5d1b7e9a0c4g", "3f6c2a1e-8b4d4-e7a-9c2f-5d1b7e9a0c46"}) {
    EXPECT_FALSE(AppManager::IsGuid(bad)) << bad;
  }
}

}  // namespace
}  // namespace zv
