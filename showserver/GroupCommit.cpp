/*
 * Runs a writer thread that swaps out the queue and commits it as one batch with the mutex
 * released, so submit can go on queueing meanwhile. drain waits for an empty queue with no commit
 * in progress. On stopping, the thread leaves only once the queue is empty.
 */
#include "showserver/GroupCommit.h"

namespace zv::showserver {

GroupCommit::GroupCommit(CommitFn commit, Clock::duration spacing)
    : commit_(std::move(commit)), spacing_(spacing), writer_([this] { loop(); }) {}

GroupCommit::~GroupCommit() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  writer_.join();
}

void GroupCommit::submit(PendingChange pending) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(pending));
    wake = waitingForWork_;
  }
  if (wake) wake_.notify_one();
}

void GroupCommit::drain() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void GroupCommit::loop() {
  Batch batch;
  std::unique_lock lock(mutex_);
  for (;;) {
    waitingForWork_ = true;
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    waitingForWork_ = false;
    if (queue_.empty()) return;
    // Only stopping cuts this wait short; changes arriving meanwhile join the batch, so submit
    // need not wake the writer.
    wake_.wait_until(lock, lastCommit_ + spacing_, [this] { return stopping_; });
    lastCommit_ = Clock::now();
    batch.swap(queue_);
    busy_ = true;
    lock.unlock();
    commit_(batch);
    batch.clear();
    lock.lock();
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

}  // namespace zv::showserver
