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

TEST(Destruction, WorldTeardownDestroysEverything) {
  std::vector<std::string> journal;
  {
    World world;
    world.createObject("A").addComponent<Recorder>(journal, "a");
  }
  EXPECT_EQ(journal.back(), "a:OnDestroy");
}

}  // namespace
}  // namespace zv
