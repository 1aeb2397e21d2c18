// State that only a fresh run shows: interval numbering and the culture before it is set.
#include <chrono>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "engine/World.h"
#include "utils/Utils.h"

using zv::Utils;

TEST(FreshRun, IntervalsAreNumberedFromOne) {
  zv::World world;
  Utils::setWorld(world);
  std::vector<std::int32_t> seen;
  auto record = [&](std::int32_t n) { seen.push_back(n); };
  EXPECT_EQ(Utils::CallIntervalCoroutine(record, 1.0f), 1);
  EXPECT_EQ(seen, std::vector<std::int32_t>{1});
  EXPECT_EQ(Utils::CallIntervalCoroutine(record, 1.0f), 2);
  EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2}));

  // Numbers are never reused, also once an interval has ended or its world is gone.
  Utils::StopIntervalCoroutine(1);
  world.advance(1.0);
  zv::World next;
  Utils::setWorld(next);
  EXPECT_EQ(Utils::CallIntervalCoroutine(nullptr, 1.0f), 3);
}

TEST(FreshRun, WeekNumberNeedsACulture) {
  using namespace std::chrono;
  EXPECT_THROW(Utils::GetWeekNumber(Utils::DateTime{local_days{2024y / June / 1}}), std::logic_error);
}
