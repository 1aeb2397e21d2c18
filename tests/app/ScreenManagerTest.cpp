/*
 * Drives ScreenManager inside a World built for the test and reads the result from the order of
 * lines in a shared journal, the children left under the canvas, and the captured log. The usual
 * path is makeManager, then a request for a screen or a modal, then world.advance. The advance
 * matters because leaving and entering are journaled during the call, while the objects are
 * removed at the end of the frame. Checks made before the advance therefore see the old screen
 * still alive, and checks after it see what remains. The last test exercises the FinderBaseClass
 * lookups without a manager.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "TestScreens.h"
#include "app/ScreenManager.h"
#include "engine/Log.h"
#include "ui/Text.h"

namespace zv {
namespace {

using test::Journal;
using test::JournalModal;
using test::JournalScreen;

// Adjacent literals join into one string, so this is a single message ending in "returning null.";
// rewording the manager's warning breaks DestroyedInstanceIsNotRemadeAndWarns.
constexpr const char* quitWarning =
    "[Singleton] Instance 'ScreenManager' already destroyed on application quit. Won't create again - returning "
    "null.";

// GoogleTest builds a new fixture for every test, so the world, the journal and the captured log
// start afresh each time. All members exist before the constructor body runs, which means the log
// is already being captured when the templates are registered.
class ScreenManagerTest : public ::testing::Test {
 protected:
  // The journal has to exist before registerTestScreens, which takes it for the screens to write
  // to. The templates have to be registered before a manager wakes, because waking shows the start
  // screen at once.
  ScreenManagerTest() {
    journal = std::make_shared<Journal>();
    test::registerTestScreens(world, journal);
    canvas = &world.createObject("Canvas");
  }

  // The scene's manager, configured while the scene is built.
  // configure runs before the manager wakes, as a scene's wiring would.
  ScreenManager& makeManager(GameScreens start = GameScreens::InventoryScreen,
                             const std::function<void(ScreenManager&)>& configure = {}) {
    // The scope ends when the function returns, and the manager wakes then. StartScreen,
    // canvasRoot and the listeners added by configure must be in place by that point; the returned
    // manager already shows its start screen.
    World::ConstructionScope scope(world);
    auto& manager = world.createObject("ScreenManager").addComponent<ScreenManager>();
    manager.StartScreen = start;
    manager.canvasRoot = canvas;
    if (configure) configure(manager);
    return manager;
  }

  // Counts direct children of the canvas alone. An object waiting for removal is still counted
  // until the frame ends, so tests advance the world before they rely on the number.
  std::size_t clonesNamed(const std::string& name) const {
    const auto children = canvas->children();
    return static_cast<std::size_t>(
        std::count_if(children.begin(), children.end(), [&](Object* o) { return o->name() == name; }));
  }

  World world;
  // Shared with the screens and modals made from the templates, so one list holds their lines in
  // the order they happened.
  std::shared_ptr<Journal> journal;
  // Not owned here: the world made the object, and it stays valid as long as the world does.
  Object* canvas = nullptr;
  // Captures from the start, so the line logged for the start screen is among the entries as well.
  ScopedLogCapture log;
};

TEST_F(ScreenManagerTest, WakingShowsTheStartScreenWithoutAnEvent) {
  // Setting 30 first makes the 60 read below proof that waking set the rate, whatever the world's
  // own default is.
  world.setTargetFrameRate(30);
  int events = 0;
  ScreenManager& manager = makeManager(GameScreens::InventoryScreen, [&](ScreenManager& configured) {
    // Added before the manager wakes. A listener added after makeManager returned would miss an
    // event raised on waking, and the zero below would show nothing.
    configured.OnChangeScreen.add([&](GameScreens, GameScreens) { ++events; });
  });
  EXPECT_EQ(world.targetFrameRate(), 60);
  ASSERT_TRUE(manager.currentScreen);
  EXPECT_EQ(manager.currentScreen->object().name(), "InventoryScreen(Clone)");
  EXPECT_EQ(manager.currentScreen->object().parent(), canvas);
  EXPECT_EQ(*journal, Journal{"enter InventoryScreen"});
  EXPECT_EQ(events, 0);
  EXPECT_EQ(ScreenManager::Instance(world), &manager);
}

TEST_F(ScreenManagerTest, ChangingToTheShownScreenDoesNothing) {
  ScreenManager& manager = makeManager();
  int events = 0;
  manager.OnChangeScreen.add([&](GameScreens, GameScreens) { ++events; });
  manager.ChangeScreen(GameScreens::InventoryScreen);
  world.advance(0.1);
  EXPECT_EQ(events, 0);
  // previousScreen is still StartScreen although InventoryScreen is shown, because no change has
  // run yet. A change that did run would have put InventoryScreen here.
  EXPECT_EQ(manager.previousScreen, GameScreens::StartScreen);
  EXPECT_EQ(clonesNamed("InventoryScreen(Clone)"), 1u);
  EXPECT_EQ(*journal, Journal{"enter InventoryScreen"});
}

TEST_F(ScreenManagerTest, ChangeRaisesTheEventEntersTheNewScreenThenClosesTheOldAtEndOfFrame) {
  ScreenManager& manager = makeManager();
  // The listener writes to the same journal as the screens, which is what lets the test fix the
  // event's place between "leave" and "enter".
  manager.OnChangeScreen.add([&](GameScreens from, GameScreens to) {
    journal->push_back("event " + toString(from) + " -> " + toString(to));
  });
  // Taken before the change, since currentScreen points to the new screen afterwards. The Ref
  // turns false once the object is destroyed, so it tells removal apart from replacement.
  Ref<GameScreen> inventory = manager.currentScreen;
  manager.ChangeScreen(GameScreens::InvestigationScreen);
  // No frame has passed yet: the whole change, including the "close" line, runs inside
  // ChangeScreen. Just the destruction of the old object is left for the end of the frame.
  EXPECT_EQ(*journal, (Journal{"enter InventoryScreen", "leave InventoryScreen for InvestigationScreen",
                               "event InventoryScreen -> InvestigationScreen", "enter InvestigationScreen",
                               "close InventoryScreen"}));
  EXPECT_EQ(manager.previousScreen, GameScreens::InventoryScreen);
  EXPECT_EQ(manager.currentScreen->screenType, GameScreens::InvestigationScreen);
  EXPECT_TRUE(inventory) << "removal waits for the end of the frame";
  world.advance(0.1);
  EXPECT_FALSE(inventory);
  EXPECT_EQ(canvas->childCount(), 1u);
}

// A screen that runs its transition step twice, as one whose leaving animation ends twice might.
class TwiceTransitioningScreen : public JournalScreen {
 public:
  using JournalScreen::JournalScreen;
  // The first _Transition carries out the change and the second must have no effect. _Exit then
  // closes this screen, as a normal leave would end.
  void LeaveScreen(GameScreens) override {
    _Transition();
    _Transition();
    _Exit();
  }
};

TEST_F(ScreenManagerTest, TheTransitionStepRunsOnceForItsChange) {
  // Registering under a name already in use replaces the fixture's template. It has to come before
  // makeManager, because the manager makes its start screen from the template as it wakes.
  world.assets().registerTemplate("GameScreens/InventoryScreen", [this](Object& root) {
    root.addComponent<TwiceTransitioningScreen>(GameScreens::InventoryScreen, journal);
  });
  ScreenManager& manager = makeManager();
  int events = 0;
  manager.OnChangeScreen.add([&](GameScreens, GameScreens) { ++events; });
  manager.ChangeScreen(GameScreens::InvestigationScreen);
  world.advance(0.1);
  // A second transition that took effect would show up as two events, a second "enter
  // InvestigationScreen" line or an extra child of the canvas.
  EXPECT_EQ(events, 1);
  EXPECT_EQ(std::count(journal->begin(), journal->end(), "enter InvestigationScreen"), 1);
  EXPECT_EQ(canvas->childCount(), 1u);
}

// Queued: the change in progress completes first, then the one asked for during it runs.
TEST_F(ScreenManagerTest, AChangeAskedForDuringTheChangeEventRunsAfterTheChangeInProgress) {
  ScreenManager& manager = makeManager();
  manager.OnChangeScreen.add([&](GameScreens from, GameScreens to) {
    journal->push_back("event " + toString(from) + " -> " + toString(to));
    // The test on the target keeps this from repeating: the queued change raises its own event
    // with StartScreen as the target, which asks for nothing more.
    if (to == GameScreens::InvestigationScreen) manager.ChangeScreen(GameScreens::StartScreen);
  });
  manager.ChangeScreen(GameScreens::InvestigationScreen);
  // "leave InvestigationScreen" comes after "close InventoryScreen", so the nested request did not
  // cut into the outer change. Both changes are complete before the outer ChangeScreen returns, as
  // no frame has passed.
  EXPECT_EQ(*journal, (Journal{"enter InventoryScreen", "leave InventoryScreen for InvestigationScreen",
                               "event InventoryScreen -> InvestigationScreen", "enter InvestigationScreen",
                               "close InventoryScreen", "leave InvestigationScreen for StartScreen",
                               "event InvestigationScreen -> StartScreen", "enter StartScreen",
                               "close InvestigationScreen"}));
  world.advance(0.1);
  ASSERT_TRUE(manager.currentScreen);
  EXPECT_EQ(manager.currentScreen->screenType, GameScreens::StartScreen);
  EXPECT_EQ(manager.previousScreen, GameScreens::InvestigationScreen);
  EXPECT_EQ(canvas->childCount(), 1u);
}

// The nested change used to replace the transition step while it ran; a failing outer change then
// read its freed state.
TEST_F(ScreenManagerTest, AChangeAskedForDuringAChangeThatFailsStillRunsAfterIt) {
  ScreenManager& manager = makeManager();
  // Replaces the StartScreen template so that the change fails late: the event has been raised and
  // the clone made before the lack of a GameScreen is noticed. By then the listener has queued
  // InvestigationScreen, and that request must survive the failure.
  world.assets().registerTemplate("GameScreens/StartScreen", [](Object&) {});  // a clone without a screen
  manager.OnChangeScreen.add([&](GameScreens, GameScreens to) {
    if (to == GameScreens::StartScreen) manager.ChangeScreen(GameScreens::InvestigationScreen);
  });
  manager.ChangeScreen(GameScreens::StartScreen);
  world.advance(0.1);
  EXPECT_TRUE(log->contains(LogLevel::Error, "has no GameScreen component"));
  ASSERT_TRUE(manager.currentScreen);
  EXPECT_EQ(manager.currentScreen->screenType, GameScreens::InvestigationScreen);
  // Two changes were attempted while InventoryScreen was shown, one failing and one succeeding,
  // yet it may close just once. The child count below also shows that the failed clone is gone.
  EXPECT_EQ(std::count(journal->begin(), journal->end(), "close InventoryScreen"), 1);
  EXPECT_EQ(canvas->childCount(), 1u);
}

TEST_F(ScreenManagerTest, AChangeAskedForByTheEnteringScreenWaitsForTheChangeToEnd) {
  ScreenManager& manager = makeManager();
  bool asked = false;
  manager.OnChangeScreen.add([&](GameScreens, GameScreens to) {
    // Lets the requests through for the first event aimed at InvestigationScreen and no other, so
    // the queued change to StartScreen adds no further requests.
    if (to != GameScreens::InvestigationScreen || asked) return;
    asked = true;
    // The change in progress already leads here, so this must not be queued. If it were,
    // InvestigationScreen could be entered again, which the count of one "enter" line rules out.
    manager.ChangeScreen(GameScreens::InvestigationScreen);  // the screen being changed to: nothing more
    // This is the request that gets queued. It runs once InvestigationScreen has been entered, so
    // StartScreen is the screen shown at the end.
    manager.ChangeScreen(GameScreens::StartScreen);
  });
  manager.ChangeScreen(GameScreens::InvestigationScreen);
  world.advance(0.1);
  EXPECT_EQ(std::count(journal->begin(), journal->end(), "close InventoryScreen"), 1);
  EXPECT_EQ(std::count(journal->begin(), journal->end(), "enter InvestigationScreen"), 1);
  ASSERT_TRUE(manager.currentScreen);
  EXPECT_EQ(manager.currentScreen->screenType, GameScreens::StartScreen);
  EXPECT_EQ(canvas->childCount(), 1u);
}

TEST_F(ScreenManagerTest, AScreenThatLeftOnItsOwnIsShownAfreshWhenAskedForInTheSameFrame) {
  ScreenManager& manager = makeManager();
  Ref<GameScreen> left = manager.currentScreen;
  // The screen closes without the manager being asked for a change. Its clone lasts until the
  // frame ends, so the next request meets a screen that has the right type but is on its way out.
  static_cast<JournalScreen&>(*left).ExitOnItsOwn();
  // Asking for the shown screen normally does nothing. Here that shortcut must not apply, and the
  // departing clone must not be reused, or the canvas would be empty after the frame.
  manager.ChangeScreen(GameScreens::InventoryScreen);
  world.advance(0.1);
  ASSERT_TRUE(manager.currentScreen) << "a screen must be shown after the frame";
  EXPECT_NE(manager.currentScreen, left);
  EXPECT_EQ(manager.currentScreen->screenType, GameScreens::InventoryScreen);
  EXPECT_EQ(canvas->childCount(), 1u);
}

TEST_F(ScreenManagerTest, AScreenThatLeftOnItsOwnIsNotToldToLeaveAgain) {
  ScreenManager& manager = makeManager();
  static_cast<JournalScreen&>(*manager.currentScreen).ExitOnItsOwn();
  manager.ChangeScreen(GameScreens::InvestigationScreen);
  world.advance(0.1);
  // There is no "leave InventoryScreen for InvestigationScreen" line: the screen had closed by
  // itself, so the change goes straight to entering the new one.
  EXPECT_EQ(*journal, (Journal{"enter InventoryScreen", "close InventoryScreen", "enter InvestigationScreen"}));
  ASSERT_TRUE(manager.currentScreen);
  EXPECT_EQ(manager.currentScreen->screenType, GameScreens::InvestigationScreen);
}

TEST_F(ScreenManagerTest, AnExistingCloneOfTheNewScreenIsReused) {
  ScreenManager& manager = makeManager();
  // Created without a parent, so it starts outside the canvas. Its name is the one a clone of the
  // InvestigationScreen template would get.
  Object& waiting = world.createObject("InvestigationScreen(Clone)");
  waiting.addComponent<JournalScreen>(GameScreens::InvestigationScreen, journal);
  manager.ChangeScreen(GameScreens::InvestigationScreen);
  EXPECT_EQ(manager.currentScreen.get(), waiting.getComponent<GameScreen>());
  // Reuse also moves the object: it ends up under the canvas as the last child, the same place a
  // modal takes when it is brought to the top.
  EXPECT_EQ(waiting.parent(), canvas);
  EXPECT_EQ(canvas->children().back(), &waiting);
  world.advance(0.1);
  EXPECT_EQ(clonesNamed("InvestigationScreen(Clone)"), 1u);
}

TEST_F(ScreenManagerTest, ChangingBackWithinOneFrameShowsAFreshCloneNotTheOneBeingRemoved) {
  ScreenManager& manager = makeManager();
  Ref<GameScreen> first = manager.currentScreen;
  manager.ChangeScreen(GameScreens::InvestigationScreen);
  // No frame passes between the two changes, so the first InventoryScreen clone still exists under
  // the name that reuse looks for. Picking it up would show a screen that is destroyed moments
  // later, which is why a fresh clone is needed.
  manager.ChangeScreen(GameScreens::InventoryScreen);
  world.advance(0.1);
  ASSERT_TRUE(manager.currentScreen) << "the screen shown must outlive the frame";
  EXPECT_NE(manager.currentScreen, first);
  EXPECT_EQ(manager.currentScreen->screenType, GameScreens::InventoryScreen);
  EXPECT_EQ(canvas->childCount(), 1u);
}

TEST_F(ScreenManagerTest, AMissingTemplateLeavesTheShownScreenShown) {
  ScreenManager& manager = makeManager();
  // The template exists, but its clone carries no GameScreen, so the failure is found after the
  // clone is made. The manager has to remove that clone and keep the old screen current.
  world.assets().registerTemplate("GameScreens/StartScreen", [](Object&) {});  // a clone without a screen
  Ref<GameScreen> inventory = manager.currentScreen;

  manager.ChangeScreen(GameScreens::StartScreen);
  world.advance(0.1);
  EXPECT_TRUE(log->contains(LogLevel::Error, "has no GameScreen component"));
  EXPECT_TRUE(inventory);
  EXPECT_EQ(manager.currentScreen, inventory);
  EXPECT_EQ(clonesNamed("StartScreen(Clone)"), 0u);
}

TEST_F(ScreenManagerTest, AnUnknownScreenIsRefusedBeforeTheShownOneLeaves) {
  // A separate world is needed because the fixture's world has the test templates registered. This
  // one knows InventoryScreen alone, so asking for InvestigationScreen finds no template.
  World bare;
  ScopedLogCapture capture;
  auto journalOnly = std::make_shared<Journal>();
  bare.assets().registerTemplate("GameScreens/InventoryScreen", [journalOnly](Object& root) {
    root.addComponent<JournalScreen>(GameScreens::InventoryScreen, journalOnly);
  });
  ScreenManager* manager = nullptr;
  {
    // The inner block ends the scope before ChangeScreen is called, so the manager has woken and
    // shows InventoryScreen by then. No canvasRoot is set in this test.
    World::ConstructionScope scope(bare);
    manager = &bare.createObject("ScreenManager").addComponent<ScreenManager>();
    manager->StartScreen = GameScreens::InventoryScreen;
  }
  manager->ChangeScreen(GameScreens::InvestigationScreen);
  bare.advance(0.1);
  EXPECT_TRUE(capture->contains(LogLevel::Error, "GameScreens/InvestigationScreen"));
  // The single line proves the order of the checks: had the template been looked up after the old
  // screen was told to go, a "leave" line would stand here too.
  EXPECT_EQ(*journalOnly, Journal{"enter InventoryScreen"});
  ASSERT_TRUE(manager->currentScreen);
  EXPECT_EQ(manager->currentScreen->screenType, GameScreens::InventoryScreen);
}

TEST_F(ScreenManagerTest, ASecondModalOpensAboveTheFirstAndDismissEndsOnlyIt) {
  ScreenManager& manager = makeManager();
  // The modal takes a 32-bit integer and puts it in its journal line, so 0 here and 1 below tell
  // the two apart as "leave modal 0" and "leave modal 1".
  manager.OpenModal(ModalScreens::VotingModal, std::int32_t{0});
  Ref<ModalScreen> first = manager.currentModal;
  // Opening a second modal moves currentModal on without ending the first, which is why the first
  // is kept in a Ref beforehand.
  manager.OpenModal(ModalScreens::VotingModal, std::int32_t{1});
  Ref<ModalScreen> second = manager.currentModal;
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_NE(first, second);
  EXPECT_EQ(canvas->children().back(), &second->object());

  // Ends the modal that currentModal points to, here number 1. Number 0 stays alive and journals
  // nothing.
  manager.DismissModal();
  world.advance(0.1);
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(journal->back(), "leave modal 1");
  EXPECT_EQ(std::count(journal->begin(), journal->end(), "leave modal 0"), 0);
}

TEST_F(ScreenManagerTest, DismissWithoutALiveModalDoesNothingAndFalseKeepsTheObject) {
  ScreenManager& manager = makeManager();
  manager.DismissModal();
  // The one entry is "enter InventoryScreen" from waking; a dismiss with no modal open adds
  // nothing.
  EXPECT_EQ(journal->size(), 1u);

  manager.OpenModal(ModalScreens::VotingModal, std::int32_t{5});
  Ref<ModalScreen> modal = manager.currentModal;
  // With false the modal still leaves and journals it, but its object outlives the frame. Ending
  // it then falls to someone else, as the destroy below does.
  manager.DismissModal(false);
  world.advance(0.1);
  EXPECT_TRUE(modal);
  EXPECT_EQ(journal->back(), "leave modal 5");

  world.destroy(modal->object());
  world.advance(0.1);
  const auto before = journal->size();
  // currentModal last pointed to an object that is now destroyed. The dismiss has to notice this
  // and add no line.
  manager.DismissModal();
  EXPECT_EQ(journal->size(), before);
}

// A modal that already went this frame, by its own close or an earlier dismiss, is not ended twice.
TEST_F(ScreenManagerTest, DismissSkipsAModalAlreadyOnItsWayOut) {
  ScreenManager& manager = makeManager();
  for (const bool closedItself : {true, false}) {
    SCOPED_TRACE(closedItself ? "closed itself, then a dismiss" : "two dismisses");
    manager.OpenModal(ModalScreens::VotingModal, std::int32_t{7});
    // The plain reference is good until the frame ends, when the modal is destroyed; it is not
    // used after the advance.
    auto& modal = static_cast<JournalModal&>(*manager.currentModal);
    if (closedItself) modal.CloseModal();
    else manager.DismissModal();
    // Comes in the same frame as the first closing, while the object still exists, so being alive
    // is not enough for a modal to be dismissed.
    manager.DismissModal();
    world.advance(0.1);
    EXPECT_EQ(std::count(journal->begin(), journal->end(), "leave modal 7"), 1);
    // Both passes use the number 7, so the journal is emptied to let the second count start from
    // zero.
    journal->clear();
  }
}

TEST_F(ScreenManagerTest, AModalRefusedForItsDataLeavesTheOneBeforeItCurrent) {
  ScreenManager& manager = makeManager();
  manager.OpenModal(ModalScreens::VotingModal, std::int32_t{2});
  Ref<ModalScreen> first = manager.currentModal;
  // The string is refused because the modal wants an integer. currentModal must go back to, or
  // stay at, modal 2, so that the dismiss below reaches it.
  manager.OpenModal(ModalScreens::VotingModal, std::string("not a number"));
  EXPECT_EQ(manager.currentModal, first);
  manager.DismissModal();
  world.advance(0.1);
  EXPECT_EQ(journal->back(), "leave modal 2");
  EXPECT_FALSE(first);
  // One child is the screen itself, so neither modal 2 nor the refused clone is left behind.
  EXPECT_EQ(canvas->childCount(), 1u);
}

TEST_F(ScreenManagerTest, ScreensAndModalsAreLoggedAsTheyShowAndClose) {
  ScreenManager& manager = makeManager();
  manager.ChangeScreen(GameScreens::InvestigationScreen);
  manager.OpenModal(ModalScreens::VotingModal, std::int32_t{0});
  // The refused modal must give no "opened" or "closed" line, and modal 0 must stay current so
  // that CloseModal below acts on it.
  manager.OpenModal(ModalScreens::VotingModal, std::string("refused"));
  world.advance(0.1);
  ASSERT_TRUE(manager.currentModal);
  static_cast<JournalModal&>(*manager.currentModal).CloseModal();
  world.advance(0.1);
  std::vector<std::string> lines;
  for (const auto& entry : log->entries()) {
    // Errors are left out, so the refusal above does not appear in the list; what remains is
    // compared in full, in order.
    if (entry.level == LogLevel::Info) lines.push_back(entry.message);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"screen InventoryScreen", "screen InvestigationScreen",
                                             "modal VotingModal opened", "modal VotingModal closed"}));
}

TEST_F(ScreenManagerTest, AModalCanRiseAboveLaterSiblingsAndDismissItselfThroughTheManager) {
  ScreenManager& manager = makeManager();
  manager.OpenModal(ModalScreens::VotingModal, std::int32_t{3});
  Ref<ModalScreen> modal = manager.currentModal;
  // A new child goes to the end of its parent's list, which puts it above the modal until
  // BringToTop moves the modal to the end again.
  Object& later = world.createObject("Later", canvas);
  EXPECT_EQ(canvas->children().back(), &later);
  modal->BringToTop();
  EXPECT_EQ(canvas->children().back(), &modal->object());

  modal->DismissModal();
  // The "leave" line is written during the call, while the object goes at the end of the frame, as
  // with a dismiss made on the manager.
  EXPECT_EQ(journal->back(), "leave modal 3");
  world.advance(0.1);
  EXPECT_FALSE(modal);
}

TEST_F(ScreenManagerTest, ModalDataOfTheWrongKindIsRefusedAndLogged) {
  ScreenManager& manager = makeManager();
  manager.OpenModal(ModalScreens::VotingModal, std::string("not a number"));
  world.advance(0.1);
  EXPECT_TRUE(log->contains(LogLevel::Error, "wrong kind"));
  // No modal was open before, so a refusal leaves currentModal empty, and the one child counted
  // below is the screen.
  EXPECT_FALSE(manager.currentModal);
  EXPECT_EQ(canvas->childCount(), 1u);
}

TEST_F(ScreenManagerTest, MissingModalTemplateIsLogged) {
  ScreenManager& manager = makeManager();
  manager.OpenModal(ModalScreens::ClueModal, {});
  // The template path is the folder name joined to the modal's own name. The error is logged
  // during OpenModal, so no advance is needed.
  EXPECT_TRUE(log->contains(LogLevel::Error, "ModalScreens/ClueModal"));
  EXPECT_FALSE(manager.currentModal);
}

TEST_F(ScreenManagerTest, DestroyedInstanceIsNotRemadeAndWarns) {
  ScreenManager& manager = makeManager();
  EXPECT_EQ(ScreenManager::Instance(world), &manager);
  world.destroy(manager.object());
  // The destroy takes effect at the end of the frame, so the instance counts as gone after this
  // advance and not before.
  world.advance(0.1);
  EXPECT_FALSE(ScreenManager::IsInstanced(world));
  EXPECT_EQ(ScreenManager::Instance(world), nullptr);
  EXPECT_TRUE(log->contains(LogLevel::Warning, quitWarning));
  // This is the name Instance gives an object it makes itself, so finding none shows that no
  // replacement was created.
  EXPECT_EQ(world.find("(singleton) ScreenManager"), nullptr);
}

TEST_F(ScreenManagerTest, InstanceMakesItsOwnObjectWhenTheSceneHasNone) {
  // Unlike the test above, this world has never had a manager, so Instance makes one. The second
  // call must return that same one.
  ScreenManager* made = ScreenManager::Instance(world);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->object().name(), "(singleton) ScreenManager");
  EXPECT_EQ(ScreenManager::Instance(world), made);
  EXPECT_EQ(world.findObjectsOfType<ScreenManager>().size(), 1u);
}

TEST_F(ScreenManagerTest, TwoManagersAreReportedAndTheFirstIsUsed) {
  ScreenManager& first = makeManager();
  // The second manager wakes beside the first. Instance reports the surplus as an error and still
  // returns the one made first.
  makeManager();
  EXPECT_EQ(ScreenManager::Instance(world), &first);
  EXPECT_TRUE(log->contains(LogLevel::Error,
                            "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
                            "Reopening the scene might fix it."));
}

// Adds nothing of its own; it gives the test a component type through which to reach the base
// class's lookups.
class FinderProbe : public FinderBaseClass {};

TEST_F(ScreenManagerTest, FinderCachesChildrenAndReportsMissingOnes) {
  Object& panel = world.createObject("Panel");
  auto& finder = panel.addComponent<FinderProbe>();
  // The inner createObject runs first and puts Header under the panel, then Title goes under
  // Header, giving the path "Header/Title".
  Object& title = world.createObject("Title", &world.createObject("Header", &panel));
  title.addComponent<Text>().text = "Ciao";

  EXPECT_EQ(finder.getGO("Header/Title"), &title);
  ASSERT_NE(finder.getLabel("Header/Title"), nullptr);
  EXPECT_EQ(finder.getLabel("Header/Title")->text, "Ciao");
  EXPECT_EQ(finder.getLabel("Header"), nullptr);  // a child without a label

  // After the rename no child matches "Header/Title", so a new search would fail; getting the same
  // object back shows the cached result was used.
  title.setName("Renamed");
  EXPECT_EQ(finder.getGO("Header/Title"), &title) << "served from the cache";

  EXPECT_EQ(finder.getGO("Footer"), nullptr);
  // A missing child is logged at Info level, not as an error, and the caller gets null.
  EXPECT_TRUE(log->contains(LogLevel::Info, "Null Reference: Footer"));
}

}  // namespace
}  // namespace zv
