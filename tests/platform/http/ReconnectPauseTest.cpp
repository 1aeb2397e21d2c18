#include <gtest/gtest.h>

#include <algorithm>

#include "platform/http/ReconnectPause.h"

namespace zv {
namespace {

using Clock = ReconnectPause::Clock;
using std::chrono::milliseconds;

// Each phone's pause is its own draw within the polling second, so a hall that lost its
// connections together comes back spread over it; a second drop during a pause does not
// stretch it.
TEST(ReconnectPause, APauseIsARandomPartOfTheSecondAndADropDuringItChangesNothing) {
  const Clock::time_point start{};
  milliseconds shortest = milliseconds::max(), longest = milliseconds::zero();
  for (std::uint64_t phone = 0; phone < 200; ++phone) {
    ReconnectPause pause(phone);
    EXPECT_FALSE(pause.holding(start));
    pause.dropped(start);
    auto length = std::chrono::duration_cast<milliseconds>(pause.until() - start);
    EXPECT_GE(length, ReconnectPause::kShortest);
    EXPECT_LE(length, ReconnectPause::kLongest);
    shortest = std::min(shortest, length);
    longest = std::max(longest, length);

    EXPECT_TRUE(pause.holding(start + length - milliseconds(1)));
    pause.dropped(start + length - milliseconds(1));
    EXPECT_EQ(pause.until(), start + length) << "a drop during the pause";
    EXPECT_FALSE(pause.holding(start + length));
  }
  EXPECT_LT(shortest, milliseconds(200)) << "the phones' pauses spread over the second";
  EXPECT_GT(longest, milliseconds(800));
}

}  // namespace
}  // namespace zv
