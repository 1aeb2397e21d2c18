/*
 * Collects submitted changes in a queue and writes them to Redis in rounds from one thread.
 * submit() only queues; run() takes a batch, write() sends it as one pipeline and reads the
 * replies in the same order, and each change is then answered or refused. A successful change is
 * handed to applied_, which holds its answer for the server's own copy. The mutex guards the queue
 * and the flags, and is released while Redis is being talked to.
 */
#include "showserver/RedisWriter.h"

#include <hiredis/hiredis.h>

#include "showserver/RedisScripts.h"
#include "showserver/ServerLog.h"

namespace zv::showserver {
namespace {
// How long an answer waits for the server's own copy to show the change.
constexpr auto kCopyWait = std::chrono::milliseconds(250);
// With 10000 changes queued, three rounds take 4096, 4096 and 1808, in the order submitted.
constexpr std::size_t kMostPerRound = 4096;

// The phone's vote in this group was counted before: nothing changed, and no number came.
bool alreadyCounted(const redisReply& reply) {
  return reply.type == REDIS_REPLY_STRING && std::string_view(reply.str, reply.len) == kAlreadyCountedReply;
}
}  // namespace

RedisWriter::RedisWriter(RedisPrimary primary, AppliedSequence& applied, Clock::duration spacing, int replicas)
    : primary_(std::move(primary)), replicas_(replicas), applied_(applied), spacing_(spacing), thread_([this] { run(); }) {}

RedisWriter::~RedisWriter() {
  {
    // Set under the mutex so that run() cannot check the flag and then sleep past the
    // notification. The thread ends only on an empty batch, so changes still queued are written or
    // refused before join() returns.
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
    // A notification is needed only while run() waits for work; at any other time it looks at the
    // queue again before it sleeps.
    wake = waitingForWork_;
  }
  if (wake) wake_.notify_one();
}

void RedisWriter::drain() {
  std::unique_lock lock(mutex_);
  // From here each earlier change has been answered or handed to applied_; the loop below sees to
  // those still waiting there.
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
    // The timeout makes an empty round at least every 50 ms when idle, so that overdue answers in
    // applied_ are expired even if no change arrives.
    wake_.wait_for(lock, std::chrono::milliseconds(50), [&] { return stopping_ || !queue_.empty(); });
    waitingForWork_ = false;
    if (!queue_.empty()) {
      // Changes that arrive during the spacing join this batch. With a spacing of 10 ms and the
      // last round at 100, a change at 103 goes out at 110; after a longer pause the time has
      // already passed and nothing waits. Stopping cuts it short.
      wake_.wait_until(lock, lastRound_ + spacing_, [&] { return stopping_; });
      lastRound_ = Clock::now();
    }
    std::deque<Pending> batch;
    while (!queue_.empty() && batch.size() < kMostPerRound) {
      batch.push_back(std::move(queue_.front()));
      queue_.pop_front();
    }
    if (batch.empty() && stopping_) break;
    // Set before the mutex is released, or drain() could find the queue empty while this batch is
    // still unanswered.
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
  // For 100 ms after a failed attempt batches are refused at once, with the last failure as the
  // reason, instead of each trying to connect.
  if (Clock::now() < nextAttempt_) return false;
  try {
    // The new connection may lead to another server, which need not have these scripts loaded.
    digests_.clear();
    connection_ = primary_.connect();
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

// Replaces the script text with its digest, leaving keys and arguments as they are. The first use
// of a script on a connection costs a round trip for SCRIPT LOAD; later ones come from digests_.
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

// Reply i belongs to batch[i]. If the connection breaks after 3 of 5 replies, changes 0 to 2 are
// answered by their replies and 3 and 4 are refused. When send() returns 0, the whole batch is
// refused.
void RedisWriter::write(std::deque<Pending>& batch) {
  if (!connected()) return refuse(batch, 0);
  std::size_t sent = send(batch);
  std::vector<RedisConnection::Reply> replies;
  std::string unconfirmed;
  try {
    while (replies.size() < sent) replies.push_back(connection_->reply());
    if (sent > 0 && replicas_ > 0) unconfirmed = awaitReplicas();
  } catch (const StoreError& error) {
    // The connection broke: whatever has no reply may or may not have been made, so it is not
    // "OK"; nor is a change whose replication was never confirmed.
    lastFailure_ = error.what();
    ServerLog::warning(std::string("Redis connection lost while writing: ") + error.what());
    connection_.reset();
    if (replicas_ > 0) unconfirmed = lastFailure_;
  }
  for (std::size_t i = 0; i < replies.size(); ++i) answer(batch[i], *replies[i], unconfirmed);
  refuse(batch, replies.size());
}

std::size_t RedisWriter::send(const std::deque<Pending>& batch) {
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
    // WAIT covers the writes made earlier on this connection, so one at the end serves the whole
    // batch. Its reply comes last and is read by awaitReplicas(), after those of the changes.
    if (replicas_ > 0) {
      std::string replicas = std::to_string(replicas_), wait = std::to_string(kReplicaWait.count());
      connection_->append({"WAIT", replicas, wait});
    }
    return sent;
  } catch (const StoreError& error) {
    lastFailure_ = error.what();
    connection_.reset();
    return 0;
  }
}

std::string RedisWriter::awaitReplicas() {
  auto reply = connection_->reply();
  // An error reply becomes -1, which can never satisfy replicas_, as this runs only when that is
  // above 0.
  long long acknowledged = reply->type == REDIS_REPLY_INTEGER ? reply->integer : -1;
  if (acknowledged >= replicas_) {
    if (replicasMissing_) ServerLog::info("Redis replicas acknowledge the changes again");
    replicasMissing_ = false;
    return {};
  }
  std::string why = reply->type == REDIS_REPLY_ERROR
                        ? "Redis: " + std::string(reply->str, reply->len)
                        : "Redis: " + std::to_string(std::max(0LL, acknowledged)) + " of " + std::to_string(replicas_) +
                              " replicas acknowledged the change within " + std::to_string(kReplicaWait.count()) + " ms";
  if (!replicasMissing_) ServerLog::warning(why + "; changes are refused until they do");
  replicasMissing_ = true;
  return why;
}

// Calls done or passes it on exactly once in each branch. Dropping the connection here does not
// disturb the rest of the batch, whose replies have already been read.
void RedisWriter::answer(Pending& pending, const redisReply& reply, const std::string& unconfirmed) {
  if (reply.type == REDIS_REPLY_ERROR) {
    std::string refusal(reply.str, reply.len);
    // This change is still answered as failed; the scripts are loaded again when the next batch is
    // prepared.
    if (refusal.starts_with("NOSCRIPT")) digests_.clear();  // its scripts were flushed: load them again
    // A primary demoted by a failover takes no writes: find the new one for the next round.
    if (refusal.starts_with("READONLY")) connection_.reset();
    pending.done(refusal.starts_with("SETFULL") ? ChangeResult::setFull() : ChangeResult::failed("Redis: " + refusal));
  } else if (reply.type != REDIS_REPLY_INTEGER && !alreadyCounted(reply)) {
    pending.done(ChangeResult::failed("Redis: unexpected reply to a change"));
  } else if (!unconfirmed.empty()) {
    // Not even a vote counted earlier is known to be on the replicas yet.
    pending.done(ChangeResult::failed(unconfirmed));
  } else if (alreadyCounted(reply)) {
    // Such a vote has no sequence number to wait for, so it is answered at once.
    pending.done(ChangeResult::alreadyCounted());
  } else {
    // The integer is the change's sequence number. Waiting for the copy to reach it lets a client
    // that reads after its "OK" find its own change.
    applied_.whenReached(static_cast<std::uint64_t>(reply.integer), std::move(pending.done), Clock::now() + kCopyWait);
  }
}

// Answers the batch from index `from` to its end; when every change had a reply, that range is
// empty.
void RedisWriter::refuse(std::deque<Pending>& batch, std::size_t from) {
  for (std::size_t i = from; i < batch.size(); ++i) {
    batch[i].done(ChangeResult::failed(lastFailure_.empty() ? "Redis unreachable" : lastFailure_));
  }
}

}  // namespace zv::showserver
