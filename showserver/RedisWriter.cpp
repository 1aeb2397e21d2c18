#include "showserver/RedisWriter.h"

#include <hiredis/hiredis.h>

#include "showserver/RedisScripts.h"
#include "showserver/ServerLog.h"

namespace zv::showserver {
namespace {
// How long an answer waits for the server's own copy to show the change.
constexpr auto kCopyWait = std::chrono::milliseconds(250);
constexpr std::size_t kMostPerRound = 4096;
}  // namespace

RedisWriter::RedisWriter(RedisAddress address, AppliedSequence& applied, Clock::duration spacing)
    : address_(std::move(address)), applied_(applied), spacing_(spacing), thread_([this] { run(); }) {}

RedisWriter::~RedisWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  // Redis has these changes; their answers must not be dropped with the waiting list.
  applied_.expire(Clock::time_point::max());
}

void RedisWriter::submit(Change change, Store::Done done) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(change), std::move(done)});
    wake = waitingForWork_;
  }
  if (wake) wake_.notify_one();
}

void RedisWriter::drain() {
  std::unique_lock lock(mutex_);
  drained_.wait(lock, [&] { return queue_.empty() && !writing_; });
  lock.unlock();
  while (!applied_.idle()) {
    applied_.expire(Clock::now());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void RedisWriter::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    waitingForWork_ = true;
    wake_.wait_for(lock, std::chrono::milliseconds(50), [&] { return stopping_ || !queue_.empty(); });
    waitingForWork_ = false;
    if (!queue_.empty()) {
      wake_.wait_until(lock, lastRound_ + spacing_, [&] { return stopping_; });
      lastRound_ = Clock::now();
    }
    std::deque<Pending> batch;
    while (!queue_.empty() && batch.size() < kMostPerRound) {
      batch.push_back(std::move(queue_.front()));
      queue_.pop_front();
    }
    if (batch.empty() && stopping_) break;
    writing_ = true;
    lock.unlock();
    if (!batch.empty()) write(batch);
    applied_.expire(Clock::now());
    lock.lock();
    writing_ = false;
    drained_.notify_all();
  }
}

bool RedisWriter::connected() {
  if (connection_ && !connection_->broken()) return true;
  connection_.reset();
  if (Clock::now() < nextAttempt_) return false;
  try {
    digests_.clear();
    connection_ = std::make_unique<RedisConnection>(address_);
    if (!lastFailure_.empty()) ServerLog::info("Redis reachable again for writes");
    lastFailure_.clear();
    return true;
  } catch (const StoreError& error) {
    if (lastFailure_.empty()) ServerLog::warning(std::string("Redis unreachable, changes are refused: ") + error.what());
    lastFailure_ = error.what();
    nextAttempt_ = Clock::now() + std::chrono::milliseconds(100);
    return false;
  }
}

std::vector<std::string> RedisWriter::byDigest(std::vector<std::string> command) {
  if (command.size() < 2 || command[0] != "EVAL") return command;
  auto known = digests_.find(command[1]);
  if (known == digests_.end()) {
    auto reply = connection_->command({"SCRIPT", "LOAD", command[1]});
    known = digests_.emplace(command[1], std::string(reply->str, reply->len)).first;
  }
  command[0] = "EVALSHA";
  command[1] = known->second;
  return command;
}

void RedisWriter::write(std::deque<Pending>& batch) {
  if (!connected()) {
    for (auto& pending : batch) pending.done(ChangeResult::failed(lastFailure_.empty() ? "Redis unreachable" : lastFailure_));
    return;
  }
  std::vector<std::vector<std::string>> commands;
  std::size_t sent = 0;
  try {
    // Scripts are looked up before anything is queued: a lookup's reply must not be taken for a
    // change's.
    for (const auto& pending : batch) commands.push_back(byDigest(redisWriteCommand(pending.change)));
    for (const auto& command : commands) {
      connection_->append({command.begin(), command.end()});
      ++sent;
    }
  } catch (const StoreError& error) {
    lastFailure_ = error.what();
    connection_.reset();
    sent = 0;
  }
  std::size_t answered = 0;
  try {
    for (; answered < sent; ++answered) {
      auto reply = connection_->reply();
      auto& pending = batch[answered];
      if (reply->type == REDIS_REPLY_ERROR) {
        std::string refusal(reply->str, reply->len);
        if (refusal.starts_with("NOSCRIPT")) digests_.clear();  // its scripts were flushed: load them again
        pending.done(refusal.starts_with("SETFULL") ? ChangeResult::setFull() : ChangeResult::failed("Redis: " + refusal));
      } else if (reply->type == REDIS_REPLY_STRING && std::string_view(reply->str, reply->len) == kAlreadyCountedReply) {
        pending.done(ChangeResult::alreadyCounted());
      } else if (reply->type == REDIS_REPLY_INTEGER) {
        applied_.whenReached(static_cast<std::uint64_t>(reply->integer), std::move(pending.done), Clock::now() + kCopyWait);
      } else {
        pending.done(ChangeResult::failed("Redis: unexpected reply to a change"));
      }
    }
  } catch (const StoreError& error) {
    // The connection broke: whatever has no reply may or may not have been made, so it is not "OK".
    lastFailure_ = error.what();
    ServerLog::warning(std::string("Redis connection lost while writing: ") + error.what());
    connection_.reset();
  }
  for (std::size_t i = answered; i < batch.size(); ++i) {
    batch[i].done(ChangeResult::failed(lastFailure_.empty() ? "Redis unreachable" : lastFailure_));
  }
}

}  // namespace zv::showserver
