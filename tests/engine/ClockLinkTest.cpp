/*
 * Checks a clock that programs share through a file, by mapping one file several times within a
 * single process. create lays out a file with a number of slots, open attaches to one that exists,
 * and publish and read pass times by slot number. Slot 0 carries the leader's time and the others
 * the followers', which is what leader, slowestFollower and followerClock build on.
 */
#include "engine/ClockLink.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>

namespace zv {
namespace {

class ClockLinkTest : public ::testing::Test {
 protected:
  // The process id keeps two test programs running at once apart, and the test name keeps the
  // tests of one program apart.
  std::filesystem::path file = std::filesystem::temp_directory_path() /
                               ("zevarinte-clock-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  ~ClockLinkTest() override { std::filesystem::remove(file); }
};

TEST_F(ClockLinkTest, AnotherMappingSeesWhatOnePublishes) {
  auto leader = ClockLink::create(file, 3);
  auto follower = ClockLink::open(file);
  EXPECT_EQ(follower->slots(), 3);
  EXPECT_FALSE(follower->leader());
  leader->publish(0, 12.345678);
  follower->publish(2, 3.5);
  ASSERT_TRUE(follower->leader());
  EXPECT_NEAR(*follower->leader(), 12.345678, 1e-6);
  EXPECT_EQ(leader->read(2), 3.5);
  EXPECT_FALSE(leader->read(1));
}

TEST_F(ClockLinkTest, SlowestFollowerWaitsForEveryFollower) {
  auto link = ClockLink::create(file, 3);
  link->publish(0, 100);
  link->publish(1, 8);
  EXPECT_FALSE(link->slowestFollower()) << "follower 2 has not started";
  link->publish(2, 5);
  EXPECT_EQ(link->slowestFollower(), 5.0);
  link->publish(2, 9);
  EXPECT_EQ(link->slowestFollower(), 8.0);
  // With no follower to take a minimum over, the result is a present infinity; an empty one means
  // that a follower has yet to start.
  EXPECT_TRUE(std::isinf(*ClockLink::create(file, 1)->slowestFollower())) << "a leader alone waits for nobody";
}

// A phone started again during the show goes on from the console's time, not from the start.
TEST_F(ClockLinkTest, AFollowerClockStartsAtTheLeadersTime) {
  auto link = ClockLink::create(file, 2);
  EXPECT_DOUBLE_EQ(link->followerClock()->now(), 0.0) << "before the leader starts";
  link->publish(0, 1234.5);
  auto clock = ClockLink::open(file)->followerClock();
  EXPECT_DOUBLE_EQ(clock->now(), 1234.5);
  EXPECT_TRUE(clock->isVirtual());
  clock->advance(0.1);
  EXPECT_DOUBLE_EQ(clock->now(), 1234.6);
}

TEST_F(ClockLinkTest, RefusesFilesThatAreNoClockAndSlotsItLacks) {
  EXPECT_THROW(ClockLink::open(file), std::runtime_error);
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // open looks at it.
  std::ofstream(file) << "not a clock file, but long enough to be mistaken for one";
  EXPECT_THROW(ClockLink::open(file), std::runtime_error);
  auto link = ClockLink::create(file, 2);
  EXPECT_THROW(link->publish(2, 1.0), std::out_of_range);
  EXPECT_THROW(link->read(-1), std::out_of_range);
  EXPECT_THROW(ClockLink::create(file, 0), std::runtime_error);
}

TEST_F(ClockLinkTest, CreatingAgainForgetsEarlierTimes) {
  ClockLink::create(file, 2)->publish(1, 40);
  EXPECT_FALSE(ClockLink::create(file, 2)->read(1));
}

}  // namespace
}  // namespace zv
