/*
 * Tests that the journal on disk keeps exactly what it answered for: after a restart, under
 * concurrent changes, when writes fail and when the file is damaged. Most tests follow one
 * pattern: a store in an inner scope takes changes, the end of the scope closes it, and a second
 * store on the same folder shows what was kept. The closing matters, because a folder that is
 * still in use is refused. The spacing of group commits is tested apart from any store, and the
 * bound on the clue set is checked in both the memory and the journal store.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <future>
#include <thread>

#include "showserver/ChildProcess.h"
#include "showserver/ClueSet.h"
#include "showserver/GroupCommit.h"
#include "showserver/JournalStore.h"
#include "showserver/MemoryStore.h"

namespace zv::showserver {
namespace {

using testing::TempFolder;

// Applies a change and waits for its answer, as a request would.
std::string applyAndWait(Store& store, Change change) {
  // The callback refers to this local promise, which is sound because the function does not return
  // before the callback has set it. An empty string means that the change was stored.
  std::promise<std::string> answered;
  store.apply(std::move(change), [&](const ChangeResult& result) { answered.set_value(result.error); });
  return answered.get_future().get();
}

// A change after a quiet spell is committed at once; changes that follow within the spacing wait
// for the spacing to pass and then share one commit.
TEST(GroupCommit, CommitsAtMostOncePerSpacingAndGathersWhatCameMeanwhile) {
  using Clock = std::chrono::steady_clock;
  // Long enough for five submits to fit easily inside one spacing, even on a slow machine.
  const auto spacing = std::chrono::milliseconds(500);
  std::mutex mutex;
  std::vector<std::pair<Clock::time_point, std::size_t>> commits;
  std::atomic<int> answered{0};
  GroupCommit committer(
      [&](GroupCommit::Batch& batch) {
        {
          // The lock guards commits, which the test reads later on; the time and size of each
          // batch are noted before its changes are answered.
          std::lock_guard lock(mutex);
          commits.emplace_back(Clock::now(), batch.size());
        }
        for (auto& pending : batch) pending.done(ChangeResult::stored());
      },
      spacing);
  auto submit = [&] { committer.submit({Change::vote("a"), [&](const ChangeResult&) { ++answered; }}); };

  auto first = Clock::now();
  submit();
  // Waits for the first commit, so that the next five changes fall into the spacing that follows
  // it and have to share the second one.
  committer.drain();
  for (int i = 0; i < 5; ++i) submit();
  committer.drain();

  std::lock_guard lock(mutex);
  ASSERT_EQ(commits.size(), 2u);
  EXPECT_LT(commits[0].first - first, spacing) << "the first change waited for nothing";
  EXPECT_EQ(commits[0].second, 1u);
  EXPECT_EQ(commits[1].second, 5u);
  EXPECT_GE(commits[1].first - commits[0].first, spacing);
  EXPECT_EQ(answered, 6);
}

TEST(JournalStore, RestartRestoresStatusCluesInOrderCountsAndWait) {
  TempFolder folder;
  {
    JournalStore store(folder.path());
    // The vote for "gone" comes before the reset, so it must count 0 after the restart. Clue 30 is
    // added twice and keeps its first place, which gives 30, 4, 19.
    for (auto change : {Change::vote("gone"), Change::reset(), Change::setStatus("INVESTIGATION2"), Change::addClue(30),
                        Change::addClue(4), Change::addClue(30), Change::addClue(19), Change::vote("a"), Change::vote("b"),
                        Change::vote("a"), Change::setWait(true)}) {
      EXPECT_EQ(applyAndWait(store, change), "");
    }
  }
  JournalStore reopened(folder.path());
  EXPECT_EQ(reopened.status(), "INVESTIGATION2");
  auto list = reopened.clues();
  EXPECT_EQ(list.clues, (std::vector<std::int32_t>{30, 4, 19}));
  EXPECT_TRUE(list.wait);
  std::vector<std::string> keys{"a", "b", "gone", "never"};
  EXPECT_EQ(reopened.counts(keys), (std::vector<std::int64_t>{2, 1, 0, 0}));
}

TEST(JournalStore, ResetThenAllCluesSurviveRestart) {
  TempFolder folder;
  {
    JournalStore store(folder.path());
    applyAndWait(store, Change::addClue(9));
    applyAndWait(store, Change::setWait(true));
    applyAndWait(store, Change::reset());
    applyAndWait(store, Change::addClue(40));
    // The set holds only 40 here, since the reset removed 9 and the wait flag. Adding 1 to 44
    // appends the 43 missing numbers: 44 clues in all, 40 still in front and 1 next.
    applyAndWait(store, Change::addAllClues(ClueSet::parse("1-44").numbers(kMaxClues)));
  }
  JournalStore reopened(folder.path());
  auto list = reopened.clues();
  ASSERT_EQ(list.clues.size(), 44u);
  EXPECT_EQ(list.clues.front(), 40);
  EXPECT_EQ(list.clues[1], 1);
  EXPECT_FALSE(list.wait);
  EXPECT_EQ(reopened.status(), "NOT_STARTED");
}

TEST(JournalStore, ConcurrentChangesAreAllAnsweredAndCounted) {
  TempFolder folder;
  constexpr int kThreads = 8, kEach = 400;
  std::atomic<int> answered{0}, failed{0};
  {
    JournalStore store(folder.path());
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < kEach; ++i) {
          // Four threads vote for each key, 400 times apiece, so each counter must reach 1600.
          store.apply(Change::vote(t % 2 ? "odd" : "even"), [&](const ChangeResult& result) {
            ++answered;
            if (result.kind != ChangeResult::Kind::Stored) ++failed;
          });
        }
      });
    }
    for (auto& thread : threads) thread.join();
    // The threads have only handed over their changes when they end; the counters are complete
    // once the drain has waited for the answers.
    store.drain();
    EXPECT_EQ(answered, kThreads * kEach);
  }
  EXPECT_EQ(failed, 0);
  JournalStore reopened(folder.path());
  std::vector<std::string> keys{"even", "odd"};
  EXPECT_EQ(reopened.counts(keys), (std::vector<std::int64_t>{kThreads / 2 * kEach, kThreads / 2 * kEach}));
}

// 400 different clues at once on a set one short of its bound: exactly one gets in, in either store.
TEST(CollectedSetBound, HoldsUnderConcurrentAdds) {
  TempFolder folder;
  // Held by pointer so that the test can close it before opening the folder again.
  auto journal = std::make_unique<JournalStore>(folder.path());
  MemoryStore memory;
  for (Store* store : std::initializer_list<Store*>{&memory, journal.get()}) {
    SCOPED_TRACE(store->describe());
    // Stops at kMaxClues - 1, which leaves exactly one place free.
    for (std::int32_t clue = 1; clue < static_cast<std::int32_t>(kMaxClues); ++clue) {
      ASSERT_EQ(applyAndWait(*store, Change::addClue(clue)), "");
    }
    std::atomic<int> stored{0}, full{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < 50; ++i) {
          // The offset t * 50 + i runs from 0 to 399 without repeats, so the clues are all
          // different and none is in the set yet. One takes the last place and the other 399 must
          // be told that it is full.
          store->apply(Change::addClue(static_cast<std::int32_t>(kMaxClues) + t * 50 + i), [&](const ChangeResult& result) {
            if (result.kind == ChangeResult::Kind::Stored) ++stored;
            if (result.kind == ChangeResult::Kind::SetFull) ++full;
          });
        }
      });
    }
    for (auto& thread : threads) thread.join();
    store->drain();
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(full, 399);
    EXPECT_EQ(store->clues().clues.size(), kMaxClues);
    // A clue already there is no growth, so it is still fine.
    EXPECT_EQ(applyAndWait(*store, Change::addClue(5)), "");
  }
  // Gives up the folder, since opening it a second time would be refused.
  journal.reset();
  EXPECT_EQ(JournalStore(folder.path()).clues().clues.size(), kMaxClues) << "the journal holds what was answered";
}

TEST(JournalStore, SecondServerOnTheSameFolderIsRefused) {
  TempFolder folder;
  JournalStore first(folder.path());
  try {
    JournalStore second(folder.path());
    FAIL() << "opened twice";
  } catch (const StoreError& error) {
    EXPECT_NE(std::string(error.what()).find("in use"), std::string::npos) << error.what();
  }
  // The refused attempt must leave the first store working.
  EXPECT_EQ(applyAndWait(first, Change::vote("a")), "");
}

// Files of this process cannot grow while it lives, as on a full disk.
class DiskFull {
 public:
  explicit DiskFull(std::uintmax_t bytes) {
    // By default SIGXFSZ ends the process when a file hits the size limit. Ignored, it lets the
    // write fail with an error the store can report.
    previousSignal_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    // Only the soft limit is lowered. A process may raise that again up to its hard limit, which
    // the destructor relies on.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~DiskFull() {
    // The limit goes back first: with the default signal action restored earlier, a write in
    // between could end the process.
    setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, previousSignal_);
  }

 private:
  rlimit previous_{};
  sighandler_t previousSignal_ = SIG_DFL;
};

TEST(JournalStore, FailedCommitIsNeverOkAndChangesNothingThenWritesResume) {
  TempFolder folder;
  const auto wal = std::filesystem::path(folder.path()) / (std::string(JournalStore::kFileName) + "-wal");
  {
    JournalStore store(folder.path());
    ASSERT_EQ(applyAndWait(store, Change::vote("a")), "");
    ASSERT_TRUE(std::filesystem::exists(wal));
    {
      // With the limit at the log's present size, the next commit cannot append to it. The vote
      // before made sure that the log exists and has a size to take.
      DiskFull full(std::filesystem::file_size(wal));
      for (auto change : {Change::vote("a"), Change::addClue(5), Change::setStatus("VOTING1"), Change::setWait(true),
                          Change::reset()}) {
        EXPECT_NE(applyAndWait(store, change), "") << "answered OK without being on disk";
      }
    }
    std::vector<std::string> keys{"a"};
    EXPECT_EQ(store.counts(keys), std::vector<std::int64_t>{1});
    EXPECT_TRUE(store.clues().clues.empty());
    EXPECT_FALSE(store.clues().wait);
    EXPECT_EQ(store.status(), "NOT_STARTED");
    // Room again: the journal takes changes as before.
    EXPECT_EQ(applyAndWait(store, Change::vote("a")), "");
    EXPECT_EQ(applyAndWait(store, Change::addClue(8)), "");
  }
  JournalStore reopened(folder.path());
  std::vector<std::string> keys{"a"};
  // The votes before and after the full disk count; the failed one between them must not reappear
  // from the file.
  EXPECT_EQ(reopened.counts(keys), std::vector<std::int64_t>{2});
  EXPECT_EQ(reopened.clues().clues, std::vector<std::int32_t>{8});
}

// Marks the middle one of the file's table leaf pages (the schema page aside) as no page at all,
// as a bad disk block would.
void damageOneDataPage(const std::filesystem::path& file) {
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(bytes.size(), 100u);
  // The database header stores the page size in bytes 16 and 17, high byte first: 0x10 0x00 is
  // 4096. 65536 does not fit into two bytes and is written as 1.
  std::size_t pageSize = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
  if (pageSize == 1) pageSize = 65536;
  std::vector<std::size_t> leaves;
  // Starts at the second page, as the first holds the file header and the schema. The first byte
  // of a b-tree page tells its type.
  for (std::size_t offset = pageSize; offset < bytes.size(); offset += pageSize) {
    if (bytes[offset] == 0x0D) leaves.push_back(offset);
  }
  ASSERT_GE(leaves.size(), 3u) << "too few pages to damage one in the middle";
  // With five leaves this hits index 2. Rows before and after it stay readable, so a careless
  // restore could return part of the data without noticing.
  bytes[leaves[leaves.size() / 2]] = static_cast<char>(0xFF);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(JournalStore, DamagedJournalStopsTheStartInsteadOfRestoringPart) {
  TempFolder folder;
  {
    JournalStore store(folder.path());
    // Enough rows for several data pages: every clue the set holds, and many counters.
    for (int clue = 1; clue <= static_cast<int>(kMaxClues); ++clue) store.apply(Change::addClue(clue), [](const ChangeResult&) {});
    for (int key = 1; key <= 3000; ++key) store.apply(Change::vote("counter" + std::to_string(key)), [](const ChangeResult&) {});
    store.drain();
  }
  // The store above is closed by now, so the file is changed behind no open connection.
  const auto file = std::filesystem::path(folder.path()) / JournalStore::kFileName;
  damageOneDataPage(file);
  try {
    JournalStore reopened(folder.path());
    FAIL() << "opened a damaged journal with " << reopened.clues().clues.size() << " of 1000 clues";
  } catch (const StoreError& error) {
    // The message has to name the damaged file, so that whoever starts the server knows where to
    // look.
    EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
  }
}

TEST(JournalStore, UnusableFolderIsAClearError) {
  TempFolder folder;
  // A plain file stands where a parent folder would be needed. Creating a folder below it fails
  // for every user, root included, which missing permissions would not ensure.
  std::string file = folder.path() + "/plain-file";
  { std::ofstream(file) << "x"; }
  EXPECT_THROW(JournalStore(file + "/data"), StoreError);
}

}  // namespace
}  // namespace zv::showserver
