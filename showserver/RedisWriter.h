#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "showserver/AppliedSequence.h"
#include "showserver/RedisConnection.h"
#include "showserver/RedisPrimary.h"
#include "showserver/Store.h"

namespace zv::showserver {

// Sends the changes to Redis from a thread of its own, everything queued since the last round
// pipelined on one connection, so no I/O thread waits on a round trip. Each change is answered
// once Redis has replied and the server's copy holds it. While Redis is unreachable the changes
// are answered with the error at once, and a new connection is tried at most every 100 ms.
// Rounds start at most once every `spacing`: a change after a quiet spell goes at once, while
// under a stream of votes each round carries the changes of those milliseconds, so the hand-offs
// between threads and Redis come per round rather than per change.
// With `replicas` above 0 each round ends with WAIT: its changes are answered "OK" only once that
// many replicas have them too, so an answered change survives the loss of the primary; a round
// the replicas do not acknowledge within kReplicaWait is answered with an error. After a
// failover (the connection lost, or the old primary turned read-only) the next connection goes
// to the primary as `primary` finds it then.
class RedisWriter {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kSpacing = std::chrono::milliseconds(4);
  static constexpr std::chrono::milliseconds kReplicaWait{1000};

  RedisWriter(RedisPrimary primary, AppliedSequence& applied, Clock::duration spacing = kSpacing, int replicas = 0);
  ~RedisWriter();
  RedisWriter(const RedisWriter&) = delete;
  RedisWriter& operator=(const RedisWriter&) = delete;

  void submit(Change change, Store::Done done);
  // Returns once every submitted change has been answered.
  void drain();

 private:
  struct Pending {
    Change change;
    Store::Done done;
  };
  void run();
  void write(std::deque<Pending>& batch);
  // Queues the batch's commands, and WAIT when replicas must acknowledge; how many were queued.
  std::size_t send(const std::deque<Pending>& batch);
  // Empty when the replicas acknowledged the round, else why the round is not "OK".
  std::string awaitReplicas();
  void answer(Pending& pending, const redisReply& reply, const std::string& unconfirmed);
  void refuse(std::deque<Pending>& batch, std::size_t from);
  bool connected();
  // EVAL sends the whole script each time; once Redis knows a script, EVALSHA names it by digest.
  std::vector<std::string> byDigest(std::vector<std::string> command);

  RedisPrimary primary_;
  int replicas_;
  AppliedSequence& applied_;
  std::unique_ptr<RedisConnection> connection_;
  std::unordered_map<std::string, std::string> digests_;  // script -> digest, for this connection
  Clock::time_point nextAttempt_{};
  std::string lastFailure_;
  bool replicasMissing_ = false;  // the last round went unacknowledged (logged once until it mends)

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<Pending> queue_;
  bool writing_ = false;
  bool waitingForWork_ = false;  // a new change must wake the thread
  bool stopping_ = false;
  Clock::duration spacing_;
  Clock::time_point lastRound_{};
  std::thread thread_;
};

}  // namespace zv::showserver
