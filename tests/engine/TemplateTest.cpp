/*
 * Templates are registered as functions that build an object, then instantiated by path in a
 * World. The tests check the clone's name, parent and place among its siblings, that Awake waits
 * until the whole template is built, and that an unknown path gives null and an error.
 */
#include <gtest/gtest.h>

#include "engine/World.h"

namespace zv {
namespace {

class Panel : public Component {
 public:
  bool foundTitleInAwake = false;

 protected:
  // The lookup happens just once, so the flag stays false if the child appears after Awake.
  void Awake() override { foundTitleInAwake = object().findChild("Title") != nullptr; }
};

TEST(Templates, CloneIsNamedAfterTheTemplateAndCompleteBeforeAwake) {
  World world;
  world.assets().registerTemplate("GameScreens/InventoryScreen", [](Object& root) {
    root.addComponent<Panel>();
    root.world().createObject("Title", &root);  // made after the component
  });
  auto& canvas = world.createObject("Canvas");
  Object* clone = world.instantiate("GameScreens/InventoryScreen", &canvas);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->name(), "InventoryScreen(Clone)");
  EXPECT_EQ(clone->parent(), &canvas);
  ASSERT_NE(clone->getComponent<Panel>(), nullptr);
  EXPECT_TRUE(clone->getComponent<Panel>()->foundTitleInAwake);

  Object* second = world.instantiate("GameScreens/InventoryScreen", &canvas);
  EXPECT_NE(second, clone);
  // Child 0 is the first clone.
  EXPECT_EQ(canvas.child(1), second);  // a new clone is the last child
}

TEST(Templates, MissingTemplateIsLoggedAndGivesNothing) {
  World world;
  ScopedLogCapture capture;
  EXPECT_EQ(world.instantiate("GameScreens/Nowhere"), nullptr);
  EXPECT_TRUE(capture->contains(LogLevel::Error, "GameScreens/Nowhere"));
}

}  // namespace
}  // namespace zv
