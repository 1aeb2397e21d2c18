#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "showserver/AppliedSequence.h"
#include "showserver/RedisChangeMessage.h"

namespace zv::showserver {
namespace {

using Clock = AppliedSequence::Clock;

// A write is answered once the server's own copy holds it, or at its deadline.
TEST(AppliedSequence, AnswersAWriteOnceTheCopyHoldsItOrAtItsDeadline) {
  AppliedSequence applied;
  std::vector<std::string> answered;
  auto note = [&](std::string name) { return [&answered, name](const ChangeResult&) { answered.push_back(name); }; };
  auto later = Clock::now() + std::chrono::hours(1);

  applied.whenReached(3, note("third"), later);
  applied.whenReached(1, note("first"), later);
  applied.whenReached(5, note("fifth"), Clock::now());
  EXPECT_TRUE(answered.empty());
  applied.reached(2);
  EXPECT_EQ(answered, std::vector<std::string>{"first"});
  applied.reached(1);  // an older sequence does not move it back
  EXPECT_EQ(applied.value(), 2u);
  applied.expire(Clock::now());
  EXPECT_EQ(answered, (std::vector<std::string>{"first", "fifth"}));
  applied.whenReached(2, note("held already"), later);
  EXPECT_EQ(answered.back(), "held already");

  // Redis restarted empty: the copy reloads at a lower number, which holds nothing newer.
  applied.reloaded(0);
  EXPECT_EQ(applied.value(), 0u);
  EXPECT_FALSE(applied.idle());
  applied.reached(3);
  EXPECT_EQ(answered.back(), "third");
  EXPECT_TRUE(applied.idle());

  // Released by the copy, a waiter is not answered a second time when its deadline passes.
  applied.whenReached(4, note("fourth"), Clock::now());
  applied.reached(4);
  applied.expire(Clock::now() + std::chrono::hours(2));
  EXPECT_EQ(std::count(answered.begin(), answered.end(), "fourth"), 1);
  EXPECT_TRUE(applied.idle());
}

TEST(RedisChangeMessage, CarriesEveryChangeWithItsSequence) {
  for (const Change& change : {Change::setStatus("VOTING1"), Change::addClue(-7), Change::addAllClues({3, 1, 2}), Change::addAllClues({}),
                               Change::vote("voto1_duca"), Change::setWait(true), Change::reset(),
                               Change::setStatus("A|B")}) {
    auto decoded = RedisChangeMessage::decode("42|" + RedisChangeMessage::encodeChange(change));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sequence, 42u);
    EXPECT_EQ(decoded->change.kind, change.kind);
    EXPECT_EQ(decoded->change.text, change.text);
    EXPECT_EQ(decoded->change.number, change.number);
    EXPECT_EQ(decoded->change.flag, change.flag);
    EXPECT_EQ(decoded->change.numbers, change.numbers);
  }
}

TEST(RedisChangeMessage, RefusesWhatIsNotAChange) {
  for (const char* message : {"", "42", "42|1|0|0", "x|0|0|0|OK", "42|9|0|0|OK", "42|-1|0|0|OK", "42|0|2|0|OK",
                              "42|0|0|99999999999|OK", "-1|0|0|0|OK", "42|2|0|0|1,x", "42|2|0|0|1,,2"}) {
    EXPECT_FALSE(RedisChangeMessage::decode(message)) << message;
  }
}

}  // namespace
}  // namespace zv::showserver
