#include <gtest/gtest.h>

#include "engine/World.h"
#include "shared/BoolVariable.h"
#include "shared/CurveVariable.h"
#include "shared/FloatVariable.h"
#include "shared/IntVariable.h"
#include "shared/ResetManager.h"

namespace zv {
namespace {

// The registry's table is shared by the whole run: each test leaves it as it found it.
struct ResetRegistryTest : ::testing::Test {
  // Taken when the fixture is built, before the test body can register anything.
  std::size_t before = ResetManager::table().size();
  AssetStore store;
  void TearDown() override {
    // Unloading is what unregisters the variables, so it has to come before the size check.
    for (auto& path : store.loadedPaths()) store.unload(path);
    EXPECT_EQ(ResetManager::table().size(), before);
  }
};

TEST_F(ResetRegistryTest, CreatingAResetManagerResetsLoadedVariables) {
  auto number = store.add("Vars/Number", std::make_shared<IntVariable>());
  number->defaultValue = 5;
  number->Value = 9;
  auto ratio = store.add("Vars/Ratio", std::make_shared<FloatVariable>());
  ratio->defaultValue = 0.5f;
  ratio->Value = 2.0f;
  auto flag = store.add("Vars/Flag", std::make_shared<BoolVariable>());
  flag->defaultValue = true;
  flag->SetValue(false);
  auto curve = store.add("Vars/Curve", std::make_shared<CurveVariable>());
  curve->Value.addKey(0.0f, 1.0f);

  World world;
  world.createObject("Registry").addComponent<ResetManager>();
  EXPECT_EQ(number->Value, 5);
  EXPECT_FLOAT_EQ(ratio->Value, 0.5f);
  EXPECT_TRUE(flag->Value);
  EXPECT_EQ(curve->Value.keys().size(), 1u);  // never registered, never reset

  number->Value = 1;
  // Each new ResetManager resets again, not just the first in the world.
  world.createObject("Second").addComponent<ResetManager>();
  EXPECT_EQ(number->Value, 5);
}

TEST_F(ResetRegistryTest, RegisteredTwiceStandsTwiceUntilUnregisteredTwice) {
  // Lives on the stack and outside any store, so the test registers it by hand and must remove
  // every entry before it goes out of scope, or the table would keep a dangling pointer.
  IntVariable number;
  ResetManager::Register(&number);
  ResetManager::Register(&number);
  ResetManager::Unregister(&number);
  number.defaultValue = 3;
  number.Value = 4;
  ResetManager().Reset();
  EXPECT_EQ(number.Value, 3);  // still registered once
  ResetManager::Unregister(&number);
  ResetManager::Unregister(&number);  // not there: nothing happens
  number.Value = 4;
  ResetManager().Reset();
  EXPECT_EQ(number.Value, 4);
}

// Phones run side by side in one process each use their own table: one phone's registry, made as
// it starts, resets its own assets and leaves the others' values alone.
TEST_F(ResetRegistryTest, EachScopeHasATableOfItsOwn) {
  std::vector<IResettable*> firstTable, secondTable;
  IntVariable first, second;
  first.defaultValue = second.defaultValue = 1;
  {
    ResetManager::Scope scope(firstTable);
    ResetManager::Register(&first);
  }
  {
    ResetManager::Scope scope(secondTable);
    ResetManager::Register(&second);
    EXPECT_EQ(ResetManager::table().size(), 1u);
    first.Value = second.Value = 7;
    World world;
    world.createObject("Registry").addComponent<ResetManager>();
  }
  EXPECT_EQ(second.Value, 1);
  EXPECT_EQ(first.Value, 7) << "the other phone's asset was reset";
  EXPECT_EQ(ResetManager::table().size(), before) << "the program's table took none of them";
  EXPECT_EQ(firstTable, std::vector<IResettable*>{&first});
}

TEST(Curve, InterpolatesBetweenKeysAndHoldsBeyond) {
  // The keys are given out of order on purpose of the check: at 0.25, between (0, 0) and (1, 10),
  // the value is 0.25 * 10 = 2.5. Outside the keys the nearest end value holds, and a curve
  // without keys gives 0.
  Curve curve({{1.0f, 10.0f}, {0.0f, 0.0f}});
  EXPECT_FLOAT_EQ(curve.Evaluate(-1.0f), 0.0f);
  EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 2.5f);
  EXPECT_FLOAT_EQ(curve.Evaluate(3.0f), 10.0f);
  EXPECT_FLOAT_EQ(Curve().Evaluate(1.0f), 0.0f);
}

}  // namespace
}  // namespace zv
