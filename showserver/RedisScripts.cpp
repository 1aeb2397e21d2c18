#include "showserver/RedisScripts.h"

#include "showserver/RedisChangeMessage.h"
#include "showserver/RedisKeys.h"

namespace zv::showserver {
namespace {
using namespace redis_keys;

// Every write script ends by numbering its change and publishing it; KEYS[1] is the sequence,
// ARGV[1] the encoded change.
std::string withPublication(std::string_view change) {
  return std::string(change) + " local s = redis.call('INCR', KEYS[1]) redis.call('PUBLISH', '" +
         std::string(kChanges) + "', s .. '|' .. ARGV[1]) return s";
}

const std::string kSetScript = withPublication("redis.call('SET', KEYS[2], ARGV[2])");
const std::string kVoteScript = withPublication("redis.call('HINCRBY', KEYS[2], ARGV[2], 1)");
// A voter's vote: checked against the voters of its group in the same step as it counts, so
// repeats through any number of servers count once. ARGV[3] is "GROUP|VOTER", ARGV[4] the group.
const std::string kVoterVoteScript = withPublication(
    "if redis.call('SADD', KEYS[3], ARGV[3]) == 0 then return '" + std::string(kAlreadyCountedReply) + "' end "
    "redis.call('HINCRBY', KEYS[4], ARGV[4], 1) redis.call('HINCRBY', KEYS[2], ARGV[2], 1)");
// ARGV[2] is the most distinct clues the set may hold, the rest are clues. A single new clue that
// finds the set full is refused whole ("SETFULL", nothing published); adding every clue adds those
// that fit, as a server's own copy does when it applies the same change.
const std::string kAddCluesScript = withPublication(
    "local room = tonumber(ARGV[2]) - redis.call('SCARD', KEYS[2]) "
    "for i = 3, #ARGV do "
    "  if redis.call('SISMEMBER', KEYS[2], ARGV[i]) == 0 then "
    "    if room <= 0 then "
    "      if #ARGV == 3 then return redis.error_reply('SETFULL the collected set is full') end "
    "    else "
    "      redis.call('SADD', KEYS[2], ARGV[i]) redis.call('RPUSH', KEYS[3], ARGV[i]) room = room - 1 "
    "    end "
    "  end "
    "end");
const std::string kResetScript = withPublication(
    "redis.call('DEL', KEYS[2], KEYS[3], KEYS[4], KEYS[5], KEYS[7], KEYS[8]) redis.call('SET', KEYS[6], ARGV[2])");
constexpr std::string_view kSnapshotScript =
    "return {redis.call('GET', KEYS[1]), redis.call('GET', KEYS[2]), redis.call('LRANGE', KEYS[3], 0, -1), "
    "redis.call('GET', KEYS[4]), redis.call('HGETALL', KEYS[5]), redis.call('HGETALL', KEYS[6])}";
// Marks the phones a server saw in its last round (ARGV[2...]) with Redis's own clock, so that
// servers on machines whose clocks differ agree, forgets those older than ARGV[1] ms, and
// answers how many phones all servers saw within that time.
constexpr std::string_view kPresenceScript =
    "local t = redis.call('TIME') local now = t[1] * 1000 + math.floor(t[2] / 1000) "
    "for i = 2, #ARGV, 500 do "
    "  local members = {} "
    "  for j = i, math.min(i + 499, #ARGV) do members[#members + 1] = now members[#members + 1] = ARGV[j] end "
    "  redis.call('ZADD', KEYS[1], unpack(members)) "
    "end "
    "redis.call('ZREMRANGEBYSCORE', KEYS[1], '-inf', now - tonumber(ARGV[1])) "
    "return redis.call('ZCARD', KEYS[1])";

std::vector<std::string> eval(std::string_view script, std::vector<std::string_view> keys, std::vector<std::string> arguments) {
  std::vector<std::string> command{"EVAL", std::string(script), std::to_string(keys.size())};
  command.insert(command.end(), keys.begin(), keys.end());
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

}  // namespace

std::vector<std::string> redisWriteCommand(const Change& change) {
  std::string message = RedisChangeMessage::encodeChange(change);
  switch (change.kind) {
    case Change::Kind::SetStatus:
      return eval(kSetScript, {kSequence, kStatus}, {message, change.text});
    case Change::Kind::SetWait:
      return eval(kSetScript, {kSequence, kWait}, {message, change.flag ? "1" : "0"});
    case Change::Kind::Vote:
      if (change.countsOncePerVoter()) {
        return eval(kVoterVoteScript, {kSequence, kVotes, kVoters, kVoted},
                    {message, change.text, std::to_string(change.number) + "|" + change.voter, std::to_string(change.number)});
      }
      return eval(kVoteScript, {kSequence, kVotes}, {message, change.text});
    case Change::Kind::AddClue:
      return eval(kAddCluesScript, {kSequence, kClueSet, kClueList},
                  {message, std::to_string(kMaxClues), std::to_string(change.number)});
    case Change::Kind::AddAllClues: {
      std::vector<std::string> arguments{message, std::to_string(kMaxClues)};
      for (std::int32_t clue : change.numbers) arguments.push_back(std::to_string(clue));
      return eval(kAddCluesScript, {kSequence, kClueSet, kClueList}, arguments);
    }
    case Change::Kind::Reset:
      return eval(kResetScript, {kSequence, kClueList, kClueSet, kVotes, kWait, kStatus, kVoters, kVoted},
                  {message, std::string(kStartStatus)});
  }
  return {};
}

std::vector<std::string_view> redisSnapshotCommand() {
  return {"EVAL", kSnapshotScript, "6", kSequence, kStatus, kClueList, kWait, kVotes, kVoted};
}

std::vector<std::string> redisPresenceCommand(std::chrono::milliseconds window, const std::vector<std::string>& phones) {
  std::vector<std::string> arguments{std::to_string(window.count())};
  arguments.insert(arguments.end(), phones.begin(), phones.end());
  return eval(kPresenceScript, {kPresence}, std::move(arguments));
}

}  // namespace zv::showserver
