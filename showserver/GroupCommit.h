#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "showserver/Change.h"
#include "showserver/Store.h"

namespace zv::showserver {

struct PendingChange {
  Change change;
  Store::Done done;
};

// One writer thread that takes everything queued since its last commit as one batch, so a disk
// sync is shared by every change that arrived while the previous one was under way.
class GroupCommit {
 public:
  using Batch = std::vector<PendingChange>;
  using CommitFn = std::function<void(Batch& batch)>;

  explicit GroupCommit(CommitFn commit);
  ~GroupCommit();  // commits what is queued, then stops
  GroupCommit(const GroupCommit&) = delete;
  GroupCommit& operator=(const GroupCommit&) = delete;

  void submit(PendingChange pending);
  // Returns once everything submitted before the call has been committed.
  void drain();

 private:
  void loop();

  CommitFn commit_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  Batch queue_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread writer_;
};

}  // namespace zv::showserver
