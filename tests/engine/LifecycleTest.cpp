/*
 * Checks the order of component hooks, the lookup and reordering of objects in the tree, and the
 * change from one scene to another. Most tests attach a small component, advance the world by
 * whole frames, and then read a journal or flags the component has written. Changes asked for
 * within a frame, such as destroying an object or loading a scene, take effect at its end, so
 * those tests look at the world after advance returns.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/World.h"
#include "Recorder.h"

namespace zv {
namespace {

using test::Recorder;
using ::testing::ElementsAre;

TEST(Lifecycle, HooksRunInOrderAcrossFrames) {
  std::vector<std::string> journal;  // outlives the world, whose teardown still writes to it
  World world;
  auto& object = world.createObject("A");
  object.addComponent<Recorder>(journal, "a");
  // Outside a scene load, Awake and OnEnable run inside addComponent, before any frame.
  EXPECT_THAT(journal, ElementsAre("a:Awake", "a:OnEnable"));

  world.advance(0.1);
  world.advance(0.1);
  object.setActive(false);
  world.advance(0.1);  // inactive: no Update
  object.setActive(true);
  // Only marks the object, so it still gets the Update of the coming frame before OnDisable and
  // OnDestroy. Start is not repeated after the object was reactivated.
  world.destroy(object);
  world.advance(0.1);
  EXPECT_THAT(journal, ElementsAre("a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:Update", "a:OnDisable",
                                   "a:OnEnable", "a:Update", "a:OnDisable", "a:OnDestroy"));
}

// Start comes before the first frame, once every component of the scene exists; Awake and OnEnable
// wait until the scene is complete.
class PeerFinder : public Component {
 public:
  bool peerSeenInAwake = false;
  bool peerSeenInStart = false;

 protected:
  void Awake() override { peerSeenInAwake = world().find("Late") != nullptr; }
  void Start() override { peerSeenInStart = world().find("Late") != nullptr; }
};

TEST(Lifecycle, SceneIsCompleteBeforeAwakeAndStart) {
  World world;
  PeerFinder* finder = nullptr;
  // The finder is added before "Late" exists. Its Awake can see "Late" only because hooks are held
  // back until this function has returned.
  world.loadScene([&](World& w) {
    finder = &w.createObject("Early").addComponent<PeerFinder>();
    w.createObject("Late");
  });
  world.advance(0.016);
  EXPECT_TRUE(finder->peerSeenInAwake);
  EXPECT_TRUE(finder->peerSeenInStart);
}

TEST(Lifecycle, ComponentOnInactiveObjectWakesWhenActivated) {
  std::vector<std::string> journal;  // outlives the world, whose teardown still writes to it
  World world;
  auto& parent = world.createObject("Parent");
  // The child itself stays active; an inactive parent is enough to hold back all its hooks, Awake
  // included.
  parent.setActive(false);
  auto& child = world.createObject("Child", &parent);
  child.addComponent<Recorder>(journal, "c");
  world.advance(0.1);
  EXPECT_TRUE(journal.empty());
  parent.setActive(true);
  world.advance(0.1);
  EXPECT_THAT(journal, ElementsAre("c:Awake", "c:OnEnable", "c:Start", "c:Update"));
}

TEST(Lifecycle, DisabledComponentGetsNoStartUntilEnabled) {
  std::vector<std::string> journal;  // outlives the world, whose teardown still writes to it
  World world;
  auto& recorder = world.createObject("A").addComponent<Recorder>(journal, "a");
  // Disabling comes after Awake and OnEnable have run but before the first frame, so Start is
  // still owed. It is made up for in the first frame after enabling, ahead of that frame's Update.
  recorder.setEnabled(false);
  world.advance(0.1);
  recorder.setEnabled(true);
  world.advance(0.1);
  EXPECT_THAT(journal, ElementsAre("a:Awake", "a:OnEnable", "a:OnDisable", "a:OnEnable", "a:Start", "a:Update"));
}

// Counts before throwing, so the counter shows how often Update was entered, not how often it
// finished.
class Thrower : public Component {
 public:
  int updates = 0;

 protected:
  void Update() override {
    ++updates;
    throw std::runtime_error("boom");
  }
};

TEST(Lifecycle, FailingUpdateIsLoggedAndTheFrameGoesOn) {
  std::vector<std::string> journal;
  World world;
  ScopedLogCapture capture;
  auto& thrower = world.createObject("T").addComponent<Thrower>();
  world.createObject("R").addComponent<Recorder>(journal, "r");
  world.advance(0.1);
  world.advance(0.1);
  // A failure does not disable the component: it is called again in the second frame.
  EXPECT_EQ(thrower.updates, 2);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "r:Update"), 2);
  EXPECT_TRUE(capture->contains(LogLevel::Error, "boom"));
}

TEST(Find, ActiveObjectsByNameAndChildrenByPath) {
  World world;
  auto& root = world.createObject("Root");
  auto& a = world.createObject("A", &root);
  auto& b = world.createObject("B", &a);
  auto& hidden = world.createObject("Hidden", &root);
  hidden.setActive(false);

  EXPECT_EQ(world.find("B"), &b);
  // A search through the world skips inactive objects, unlike findChild below.
  EXPECT_EQ(world.find("Hidden"), nullptr);
  EXPECT_EQ(root.findChild("A/B"), &b);
  EXPECT_EQ(root.findChild("Hidden"), &hidden);  // child lookup sees inactive objects
  EXPECT_EQ(root.findChild("B"), nullptr);       // not a direct child
  EXPECT_EQ(root.findChild("A/Missing"), nullptr);
}

TEST(Tree, SiblingOrderAndReparenting) {
  World world;
  auto& root = world.createObject("Root");
  auto& first = world.createObject("First", &root);
  auto& second = world.createObject("Second", &root);
  // Moves the first child behind the second, so the indices swap.
  first.setAsLastSibling();
  EXPECT_EQ(root.child(0), &second);
  EXPECT_EQ(root.child(1), &first);

  auto& other = world.createObject("Other");
  second.setParent(&other);
  EXPECT_EQ(root.childCount(), 1u);
  EXPECT_EQ(second.parent(), &other);
  EXPECT_EQ(second.path(), "Other/Second");
  // First is a child of Root, so Root under First would close a loop. The call leaves the tree as
  // it was.
  root.setParent(&first);  // would make a cycle: refused
  EXPECT_EQ(root.parent(), nullptr);
}

TEST(Scenes, PersistentRootSurvivesASceneChange) {
  World world;
  auto& keeper = world.createObject("Keeper");
  keeper.dontDestroyOnLoad();
  // Held through Ref, which reads as unset once the object is destroyed; a plain reference would
  // dangle.
  Ref<Object> gone = &world.createObject("Gone");
  Ref<Object> kept = &keeper;
  world.loadScene([](World& w) { w.createObject("New"); });
  EXPECT_FALSE(gone);
  EXPECT_TRUE(kept);
  EXPECT_NE(world.find("New"), nullptr);
}

// Asks for a new scene from its own Update, as a menu button would.
class SceneSwitcher : public Component {
 public:
  explicit SceneSwitcher(std::vector<std::string>& journal) : journal_(journal) {}

 protected:
  void Update() override {
    // The component belongs to the scene being replaced. If the change took place at once, it
    // would be destroyed while its own Update is running, and the next line would use a dead
    // member.
    world().loadScene([](World& w) { w.createObject("Next"); });
    journal_.push_back("still running after the request");
  }

 private:
  std::vector<std::string>& journal_;
};

TEST(Scenes, ASceneChangeAskedForDuringAFrameWaitsForItsEnd) {
  std::vector<std::string> journal;
  World world;
  world.createObject("Menu").addComponent<SceneSwitcher>(journal);
  world.advance(0.016);
  EXPECT_THAT(journal, ElementsAre("still running after the request"));
  EXPECT_EQ(world.find("Menu"), nullptr);
  EXPECT_NE(world.find("Next"), nullptr);
}

}  // namespace
}  // namespace zv
