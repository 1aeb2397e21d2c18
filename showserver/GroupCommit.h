#pragma once
#include <chrono>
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
// sync is shared by every change that arrived while the previous one was under way. Commits start
// at most once every `spacing`: a change after a quiet spell goes at once, but under a stream of
// votes each commit gathers the changes of those milliseconds instead of one or two, which keeps
// the writer's wake-ups and syncs from competing with the connections for the cores.
class GroupCommit {
 public:
  using Batch = std::vector<PendingChange>;
  using CommitFn = std::function<void(Batch& batch)>;
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kSpacing = std::chrono::milliseconds(4);

  explicit GroupCommit(CommitFn commit, Clock::duration spacing = kSpacing);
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
  bool waitingForWork_ = false;  // waiting for work, so a new change must wake the writer
  bool stopping_ = false;
  Clock::duration spacing_;
  Clock::time_point lastCommit_{};
  std::thread writer_;
};

}  // namespace zv::showserver
