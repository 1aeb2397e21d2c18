#include "showserver/RedisReplica.h"

#include <hiredis/hiredis.h>

#include <charconv>

#include "showserver/RedisChangeMessage.h"
#include "showserver/RedisKeys.h"
#include "showserver/RedisScripts.h"
#include "showserver/ServerLog.h"

namespace zv::showserver {
namespace {
using Clock = std::chrono::steady_clock;

std::string text(const redisReply* reply) {
  return reply && reply->type == REDIS_REPLY_STRING ? std::string(reply->str, reply->len) : std::string();
}

template <class T>
T number(const redisReply* reply) {
  T value = 0;
  if (reply && reply->type == REDIS_REPLY_INTEGER) return static_cast<T>(reply->integer);
  if (reply && reply->type == REDIS_REPLY_STRING) std::from_chars(reply->str, reply->str + reply->len, value);
  return value;
}

}  // namespace

RedisReplica::RedisReplica(RedisPrimary primary, MemoryStore& copy, AppliedSequence& applied)
    : primary_(std::move(primary)), copy_(copy), applied_(applied) {}

RedisReplica::~RedisReplica() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
}

void RedisReplica::load() {
  auto query = primary_.connect();
  reload(*query);
}

void RedisReplica::start() { thread_ = std::thread([this] { run(); }); }

void RedisReplica::run() {
  // Tried again five times a second: the copy is stale for as long as the feed is away, and a
  // refused connection costs next to nothing.
  const auto pause = std::chrono::milliseconds(200);
  while (!stopping_) {
    try {
      follow();
    } catch (const StoreError& error) {
      if (!lost_) ServerLog::warning(std::string("Redis change feed lost, answering reads from the copy: ") + error.what());
      lost_ = true;
      for (auto slept = std::chrono::milliseconds(0); slept < pause && !stopping_; slept += std::chrono::milliseconds(20)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  }
}

// Subscribes first and reloads second, so no change falls between the two; changes the reload
// already holds are skipped by their sequence number.
void RedisReplica::follow() {
  auto subscription = primary_.connect();
  RedisConnection& subscriber = *subscription;
  lastMessage_ = 0;
  subscriber.command({"SUBSCRIBE", redis_keys::kChanges});
  auto queries = primary_.connect();
  RedisConnection& query = *queries;
  reload(query);
  if (lost_) ServerLog::info("Redis change feed back, the copy reloaded at change " + std::to_string(applied_.value()));
  lost_ = false;
  auto nextCheck = Clock::now() + std::chrono::seconds(1);
  while (!stopping_) {
    auto reply = subscriber.bufferedReply();
    if (!reply) {
      // A storm of votes brings many changes per read: the copy takes them under one lock, and
      // their answers go together, instead of readers waiting once per change.
      applyGathered();
      if (subscriber.waitReadable(100)) reply = subscriber.reply();
    }
    if (reply) onMessage(*reply, query);
    if (Clock::now() >= nextCheck) {
      applyGathered();
      checkSequence(query);
      nextCheck = Clock::now() + std::chrono::seconds(1);
    }
  }
  applyGathered();
}

std::uint64_t RedisReplica::heard() const { return gathered_.empty() ? applied_.value() : gatheredUpTo_; }

void RedisReplica::applyGathered() {
  if (gathered_.empty()) return;
  copy_.applyAll(gathered_);
  gathered_.clear();
  applied_.reached(gatheredUpTo_);
}

void RedisReplica::reload(RedisConnection& query) {
  applyGathered();
  auto command = redisSnapshotCommand();
  auto reply = query.command({command.begin(), command.end()});
  if (reply->type != REDIS_REPLY_ARRAY || reply->elements != 6) throw StoreError("Redis: unexpected snapshot");
  ShowState state;
  auto sequence = number<std::uint64_t>(reply->element[0]);
  if (reply->element[1]->type == REDIS_REPLY_STRING) state.apply(Change::setStatus(text(reply->element[1])));
  const redisReply* clues = reply->element[2];
  for (std::size_t i = 0; clues->type == REDIS_REPLY_ARRAY && i < clues->elements; ++i) {
    state.apply(Change::addClue(number<std::int32_t>(clues->element[i])));
  }
  state.apply(Change::setWait(text(reply->element[3]) == "1"));
  const redisReply* votes = reply->element[4];
  for (std::size_t i = 0; votes->type == REDIS_REPLY_ARRAY && i + 1 < votes->elements; i += 2) {
    state.setCount(text(votes->element[i]), number<std::int64_t>(votes->element[i + 1]));
  }
  const redisReply* voted = reply->element[5];
  for (std::size_t i = 0; voted->type == REDIS_REPLY_ARRAY && i + 1 < voted->elements; i += 2) {
    state.setVoted(number<std::int32_t>(voted->element[i]), number<std::int64_t>(voted->element[i + 1]));
  }
  copy_.replace(std::move(state));
  applied_.reloaded(sequence);
  suspectedBehind_ = 0;
}

void RedisReplica::onMessage(const redisReply& reply, RedisConnection& query) {
  // A published message arrives as ["message", channel, payload].
  if (reply.type != REDIS_REPLY_ARRAY || reply.elements != 3 || text(reply.element[0]) != "message") return;
  auto message = RedisChangeMessage::decode(text(reply.element[2]));
  if (!message) {
    ServerLog::warning("Redis change feed: a message that is not a change, reloading");
    return reload(query);
  }
  // Redis numbers its changes one by one and publishes them in order, so a number that does not
  // grow means its data went (restarted empty, flushed) and is numbered afresh: the copy, though
  // it may hold a higher number, is no longer what Redis holds.
  const bool numberedAfresh = lastMessage_ != 0 && message->sequence <= lastMessage_;
  lastMessage_ = message->sequence;
  if (numberedAfresh) {
    ServerLog::warning("Redis change feed numbered afresh (Redis flushed or restarted), reloading");
    return reload(query);
  }
  auto held = heard();
  if (message->sequence <= held) return;
  if (message->sequence != held + 1) return reload(query);
  gathered_.push_back(std::move(message->change));
  gatheredUpTo_ = message->sequence;
}

void RedisReplica::checkSequence(RedisConnection& query) {
  auto remote = number<std::uint64_t>(query.command({"GET", redis_keys::kSequence}).get());
  auto held = applied_.value();
  if (remote < held) return reload(query);  // Redis lost its data: follow what it has now
  if (remote == held) {
    suspectedBehind_ = 0;
    return;
  }
  // Behind once may be a message on its way; still behind that point a second later is a loss.
  if (suspectedBehind_ != 0 && held < suspectedBehind_) return reload(query);
  suspectedBehind_ = remote;
}

}  // namespace zv::showserver
