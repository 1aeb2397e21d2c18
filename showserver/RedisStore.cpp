#include "showserver/RedisStore.h"

#include <hiredis/hiredis.h>

#include <charconv>

namespace zv::showserver {
namespace {

// Keys, all under one prefix so the show can share a Redis with other data.
constexpr std::string_view kStatusKey = "zevarinte:status";
constexpr std::string_view kWaitKey = "zevarinte:wait";
constexpr std::string_view kClueListKey = "zevarinte:clues";     // numbers in the order they came
constexpr std::string_view kClueSetKey = "zevarinte:clue-set";   // the same numbers, for "once only"
constexpr std::string_view kVotesKey = "zevarinte:votes";        // hash: counter key -> count

// ARGV[1] is the bound, the rest are clues; returns 1 when a new clue found the set full. Redis runs
// a script whole, so the check and the change are one step for every server on this Redis.
constexpr std::string_view kAddClueScript =
    "local room = tonumber(ARGV[1]) - redis.call('SCARD', KEYS[1]) "
    "local full = 0 "
    "for i = 2, #ARGV do "
    "  if redis.call('SISMEMBER', KEYS[1], ARGV[i]) == 0 then "
    "    if room > 0 then "
    "      redis.call('SADD', KEYS[1], ARGV[i]) redis.call('RPUSH', KEYS[2], ARGV[i]) room = room - 1 "
    "    else full = 1 end "
    "  end "
    "end "
    "return full";
const std::string kClueBound = std::to_string(kMaxClues);
constexpr std::string_view kCluesScript =
    "return {redis.call('LRANGE', KEYS[1], 0, -1), redis.call('GET', KEYS[2])}";
constexpr std::string_view kResetScript =
    "redis.call('DEL', KEYS[1], KEYS[2], KEYS[3], KEYS[4]) "
    "redis.call('SET', KEYS[5], ARGV[1])";

std::int64_t toNumber(const redisReply* reply) {
  if (reply->type == REDIS_REPLY_INTEGER) return reply->integer;
  if (reply->type != REDIS_REPLY_STRING) return 0;
  std::int64_t value = 0;
  std::from_chars(reply->str, reply->str + reply->len, value);
  return value;
}

std::string toText(const redisReply* reply) {
  return reply->type == REDIS_REPLY_STRING ? std::string(reply->str, reply->len) : std::string();
}

}  // namespace

RedisStore::RedisStore(RedisAddress address) : address_(std::move(address)) {
  idle_.push_back(std::make_unique<RedisConnection>(address_));
}

RedisConnection::Reply RedisStore::command(const std::vector<std::string_view>& arguments) {
  std::unique_ptr<RedisConnection> connection;
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      connection = std::move(idle_.back());
      idle_.pop_back();
    }
  }
  if (!connection) connection = std::make_unique<RedisConnection>(address_);
  auto giveBack = [&] {
    if (connection->broken()) return;
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
  };
  try {
    auto reply = connection->command(arguments);
    giveBack();
    return reply;
  } catch (...) {
    giveBack();
    throw;
  }
}

std::string RedisStore::status() {
  auto reply = command({"GET", kStatusKey});
  return reply->type == REDIS_REPLY_NIL ? std::string(kStartStatus) : toText(reply.get());
}

ClueList RedisStore::clues() {
  auto reply = command({"EVAL", kCluesScript, "2", kClueListKey, kWaitKey});
  ClueList list;
  if (reply->type != REDIS_REPLY_ARRAY || reply->elements != 2) throw StoreError("Redis: unexpected clue list");
  const redisReply* numbers = reply->element[0];
  for (size_t i = 0; i < numbers->elements; ++i) {
    list.clues.push_back(static_cast<std::int32_t>(toNumber(numbers->element[i])));
  }
  list.wait = toText(reply->element[1]) == "1";
  return list;
}

std::vector<std::int64_t> RedisStore::counts(std::span<const std::string> keys) {
  std::vector<std::int64_t> result;
  if (keys.empty()) return result;
  std::vector<std::string_view> arguments{"HMGET", kVotesKey};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  auto reply = command(arguments);
  for (size_t i = 0; i < reply->elements; ++i) result.push_back(toNumber(reply->element[i]));
  result.resize(keys.size(), 0);
  return result;
}

void RedisStore::apply(Change change, Done done) {
  ChangeResult result;
  try {
    if (!write(change)) result = ChangeResult::setFull();
  } catch (const StoreError& failure) {
    result = ChangeResult::failed(failure.what());
  }
  done(result);
}

bool RedisStore::write(const Change& change) {
  switch (change.kind) {
    case Change::Kind::SetStatus:
      command({"SET", kStatusKey, change.text});
      break;
    case Change::Kind::AddClue: {
      std::string clue = std::to_string(change.number);
      auto reply = command({"EVAL", kAddClueScript, "2", kClueSetKey, kClueListKey, kClueBound, clue});
      return toNumber(reply.get()) == 0;
    }
    case Change::Kind::AddAllClues: {
      std::vector<std::string> clues;
      for (std::int32_t clue : change.numbers) clues.push_back(std::to_string(clue));
      std::vector<std::string_view> arguments{"EVAL", kAddClueScript, "2", kClueSetKey, kClueListKey, kClueBound};
      arguments.insert(arguments.end(), clues.begin(), clues.end());
      command(arguments);
      break;
    }
    case Change::Kind::Vote:
      command({"HINCRBY", kVotesKey, change.text, "1"});
      break;
    case Change::Kind::SetWait:
      command({"SET", kWaitKey, change.flag ? "1" : "0"});
      break;
    case Change::Kind::Reset:
      command({"EVAL", kResetScript, "5", kClueListKey, kClueSetKey, kVotesKey, kWaitKey, kStatusKey, kStartStatus});
      break;
  }
  return true;
}

}  // namespace zv::showserver
