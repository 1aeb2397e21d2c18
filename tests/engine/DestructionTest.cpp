#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/World.h"
#include "Recorder.h"

namespace zv {
namespace {

using test::Recorder;

// Destroys its own object in Update and notes whether its handle still reads as set right after.
class SelfDestroyer : public Component {
 public:
  explicit SelfDestroyer(bool& stillThere) : stillThere_(stillThere) {}

 protected:
  void Update() override {
    world().destroy(object());
    stillThere_ = static_cast<bool>(Ref<Object>(&object())) && world().find("Doomed") != nullptr;
  }

 private:
  bool& stillThere_;
};

TEST(Destruction, TakesEffectAtTheEndOfTheFrame) {
  World world;
  auto& object = world.createObject("Doomed");
  auto& child = world.createObject("Child", &object);
  bool stillThere = false;
  auto& component = object.addComponent<SelfDestroyer>(stillThere);
  Ref<Object> objectRef = &object;
  Ref<Object> childRef = &child;
  Ref<SelfDestroyer> componentRef = &component;

  world.advance(0.1);
  EXPECT_TRUE(stillThere);  // within the frame the object is still there
  EXPECT_FALSE(objectRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(componentRef);
  EXPECT_EQ(world.find("Doomed"), nullptr);
  world.advance(0.1);  // nothing left to update
  EXPECT_EQ(world.rootObjects().size(), 0u);
}

TEST(Destruction, ComponentAloneLeavesItsObject) {
  std::vector<std::string> journal;  // outlives the world, whose teardown still writes to it
  World world;
  auto& object = world.createObject("Holder");
  auto& recorder = object.addComponent<Recorder>(journal, "r");
  Ref<Recorder> ref = &recorder;
  world.destroy(recorder);
  EXPECT_TRUE(ref);  // until the frame ends
  world.advance(0.1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(object.getComponent<Recorder>(), nullptr);
  EXPECT_NE(world.find("Holder"), nullptr);
  EXPECT_EQ(journal.back(), "r:OnDestroy");
}

TEST(Destruction, DestroyedSubtreeGetsDisableAndDestroyHooks) {
  std::vector<std::string> journal;  // outlives the world, whose teardown still writes to it
  World world;
  auto& parent = world.createObject("P");
  parent.addComponent<Recorder>(journal, "p");
  world.createObject("C", &parent).addComponent<Recorder>(journal, "c");
  journal.clear();
  world.destroy(parent);
  world.destroy(parent);  // twice is once
  world.advance(0.1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "p:OnDestroy"), 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "c:OnDestroy"), 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "c:OnDisable"), 1);
}

// In its OnDisable, wakes another component of its object: re-enables a disabled peer, or adds one.
class Reviver : public Component {
 public:
  Reviver(std::vector<std::string>& journal, bool addNew) : journal_(journal), addNew_(addNew) {}
  Component* peer = nullptr;

 protected:
  void OnDisable() override {
    if (addNew_) {
      object().addComponent<Recorder>(journal_, "late");
    } else if (peer) {
      peer->setEnabled(true);
    }
  }

 private:
  std::vector<std::string>& journal_;
  bool addNew_;
};

TEST(Destruction, NothingWokenDuringTeardownIsLeftEnabled) {
  for (bool addNew : {false, true}) {
    std::vector<std::string> journal;  // outlives the world, whose teardown still writes to it
    World world;
    auto& object = world.createObject("Screen");
    auto& peer = object.addComponent<Recorder>(journal, "peer");
    peer.setEnabled(false);
    object.addComponent<Reviver>(journal, addNew).peer = &peer;
    world.destroy(object);
    world.advance(0.1);
    for (const char* tag : {"peer", "late"}) {
      auto count = [&](const std::string& hook) { return std::count(journal.begin(), journal.end(), tag + (":" + hook)); };
      EXPECT_EQ(count("OnEnable"), count("OnDisable")) << tag << (addNew ? " (added)" : " (re-enabled)");
    }
  }
}

// Moves another object to the roots when destroyed.
class Rescuer : public Component {
 public:
  Object* rescued = nullptr;

 protected:
  void OnDestroy() override { rescued->setParent(nullptr); }
};

TEST(Destruction, ChildMovedOutOfADyingSubtreeSurvivesWhole) {
  std::vector<std::string> journal;  // outlives the world, whose teardown still writes to it
  World world;
  auto& parent = world.createObject("Parent");
  auto& first = world.createObject("First", &parent);
  auto& second = world.createObject("Second", &parent);
  second.addComponent<Recorder>(journal, "second");
  first.addComponent<Rescuer>().rescued = &second;
  Ref<Object> kept = &second;
  world.destroy(parent);
  world.advance(0.1);
  ASSERT_TRUE(kept);
  EXPECT_EQ(world.find("Second"), kept.get());
  EXPECT_EQ(world.rootObjects().size(), 1u);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "second:OnDestroy"), 0);
  world.advance(0.1);
  EXPECT_EQ(journal.back(), "second:Update");
}

// Each link, when destroyed, makes and destroys the next one, until the chain is used up.
class ChainLink : public Component {
 public:
  explicit ChainLink(int& left) : left_(left) {}

 protected:
  void OnDestroy() override {
    if (--left_ <= 0) return;
    auto& next = world().createObject("Link");
    next.addComponent<ChainLink>(left_);
    world().destroy(next);
  }

 private:
  int& left_;
};

TEST(Destruction, ACascadeStopsAfterAHundredRoundsWithAnErrorAndGoesOnNextFrame) {
  World world;
  ScopedLogCapture log;
  int left = 150;
  auto& first = world.createObject("Link");
  first.addComponent<ChainLink>(left);
  world.destroy(first);
  world.advance(0.1);
  EXPECT_EQ(left, 150 - 100);
  EXPECT_TRUE(log->contains(LogLevel::Error, "Destroying went on for 100 rounds in frame 1"));
  log->clear();
  world.advance(0.1);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(log->count(LogLevel::Error), 0u);
  EXPECT_TRUE(world.rootObjects().empty());
}

TEST(Destruction, WorldTeardownDestroysEverything) {
  std::vector<std::string> journal;
  {
    World world;
    world.createObject("A").addComponent<Recorder>(journal, "a");
  }
  EXPECT_EQ(journal.back(), "a:OnDestroy");
}

TEST(Destruction, WorldTeardownAlsoDestroysWhatAHookMovedToTheRoots) {
  std::vector<std::string> journal;
  {
    World world;
    auto& first = world.createObject("First");
    auto& second = world.createObject("Second");
    auto& moved = world.createObject("Moved", &second);
    moved.addComponent<Recorder>(journal, "moved");
    first.addComponent<Rescuer>().rescued = &moved;
  }
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "moved:OnDisable"), 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "moved:OnDestroy"), 1);
}

}  // namespace
}  // namespace zv
