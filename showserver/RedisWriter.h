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
#include "showserver/Store.h"

namespace zv::showserver {

// Sends the changes to Redis from a thread of its own, everything queued since the last round
// pipelined on one connection, so no I/O thread waits on a round trip. Each change is answered
// once Redis has replied and the server's copy holds it. While Redis is unreachable the changes
// are answered with the error at once, and a new connection is tried at most every 100 ms.
class RedisWriter {
 public:
  RedisWriter(RedisAddress address, AppliedSequence& applied);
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
  bool connected();
  // EVAL sends the whole script each time; once Redis knows a script, EVALSHA names it by digest.
  std::vector<std::string> byDigest(std::vector<std::string> command);

  RedisAddress address_;
  AppliedSequence& applied_;
  std::unique_ptr<RedisConnection> connection_;
  std::unordered_map<std::string, std::string> digests_;  // script -> digest, for this connection
  std::chrono::steady_clock::time_point nextAttempt_{};
  std::string lastFailure_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<Pending> queue_;
  bool writing_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace zv::showserver
