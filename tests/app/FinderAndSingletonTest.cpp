/*
 * Checks what FinderBaseClass remembers of a label lookup and how Singleton settles on one
 * component per World and lets go of it. Two empty subclasses serve as the subjects. The singleton
 * tests ask for the instance, destroy a component or a whole object, advance the world a little
 * and compare pointers with what the next request returns.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/FinderBaseClass.h"
#include "app/Singleton.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "ui/Text.h"

namespace zv {
namespace {

class Lone : public Singleton<Lone> {};
class Finder : public FinderBaseClass {};

TEST(FinderBaseClass, AChildWithoutALabelIsCachedAsNothing) {
  World world;
  Object& panel = world.createObject("Panel");
  auto& finder = panel.addComponent<Finder>();
  Object& header = world.createObject("Header", &panel);
  // Asked before Header has a Text, so the answer kept is null. Adding the Text first would leave
  // nothing to show about the cache.
  EXPECT_EQ(finder.getLabel("Header"), nullptr);
  header.addComponent<Text>().text = "late";
  EXPECT_EQ(finder.getLabel("Header"), nullptr) << "the first answer was kept";

  // Footer has its Text before its first lookup, which shows that a kept miss counts for that name
  // alone.
  Object& footer = world.createObject("Footer", &panel);
  auto& label = footer.addComponent<Text>();
  EXPECT_EQ(finder.getLabel("Footer"), &label);
}

// Destroying a stray second component of a singleton's type leaves the instance in place.
TEST(Singleton, AStrayDuplicateGoingAwayDoesNotEndTheInstance) {
  using Arrange = std::function<std::pair<Lone*, Lone*>(World&)>;  // the instance and the stray
  const std::vector<std::pair<const char*, Arrange>> ways{
      {"two in the scene when first asked",
       [](World& w) {
         auto* first = &w.createObject("A").addComponent<Lone>();
         auto* stray = &w.createObject("B").addComponent<Lone>();
         // Neither component is presumed to be the instance: whichever one Instance(w) does not
         // return is taken as the stray.
         return std::pair{Lone::Instance(w), first == Lone::Instance(w) ? stray : first};
       }},
      {"a second one added after the instance was made",
       [](World& w) {
         Lone* instance = Lone::Instance(w);
         return std::pair{instance, &w.createObject("Late").addComponent<Lone>()};
       }},
  };
  for (const auto& [way, arrange] : ways) {
    SCOPED_TRACE(way);
    {
      World world;
      auto [instance, stray] = arrange(world);
      ASSERT_NE(instance, nullptr);
      ASSERT_NE(instance, stray);
      // Capture starts after the arranging, so a warning about the duplicate itself would not
      // count, only one raised by its removal.
      ScopedLogCapture log;
      world.destroy(*stray);
      world.advance(0.1);
      EXPECT_EQ(Lone::Instance(world), instance);
      EXPECT_TRUE(Lone::IsInstanced(world));
      EXPECT_EQ(log->count(LogLevel::Warning), 0u);
    }
  }
}

// Many phones in one process are many worlds side by side: each keeps its own instance, and one
// that shuts down leaves the others' alone.
TEST(Singleton, EachWorldHasItsOwnInstance) {
  World first, second;
  Lone* a = Lone::Instance(first);
  Lone* b = Lone::Instance(second);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(&a->world(), &first);
  EXPECT_EQ(&b->world(), &second);
  EXPECT_EQ(Lone::Instance(first), a) << "asking the other world changed nothing here";

  ScopedLogCapture log;
  // Here the instance's own object goes. The first request on an empty world made an instance, but
  // after this one it must answer null and not make another.
  first.destroy(a->object());
  first.advance(0.1);
  EXPECT_EQ(Lone::Instance(first), nullptr);
  EXPECT_EQ(Lone::Instance(second), b);
  EXPECT_TRUE(Lone::IsInstanced(second));
  EXPECT_FALSE(Lone::IsInstanced(first));
}

}  // namespace
}  // namespace zv
