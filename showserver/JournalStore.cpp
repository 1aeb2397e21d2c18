#include "showserver/JournalStore.h"

#include <system_error>

namespace zv::showserver {
namespace {

std::filesystem::path prepareFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw StoreError("cannot create data folder " + folder.string() + ": " + error.message());
  return folder / JournalStore::kFileName;
}

std::unique_ptr<MemoryStore> restore(SqliteJournal& journal) {
  Ballots ballots;
  ShowState state = journal.load(ballots);
  return std::make_unique<MemoryStore>(std::move(state), std::move(ballots));
}

}  // namespace

JournalStore::JournalStore(const std::filesystem::path& folder)
    : file_(prepareFolder(folder)),
      journal_(std::make_unique<SqliteJournal>(file_)),
      memory_(restore(*journal_)),
      committer_(std::make_unique<GroupCommit>([this](GroupCommit::Batch& batch) { commit(batch); })) {}

std::string JournalStore::describe() const { return "memory with SQLite journal " + file_.string(); }

void JournalStore::apply(Change change, Done done) { committer_->submit({std::move(change), std::move(done)}); }

void JournalStore::commit(GroupCommit::Batch& batch) {
  // This is the only thread that changes the state, so deciding each change against a draft that
  // holds the batch's earlier ones, then writing, is one step: concurrent adds cannot pass a bound,
  // nor can a voter's repeats count twice. The voters are too many to copy for every batch: the
  // batch's own are gathered beside the ones in memory.
  ShowState draft = memory_->snapshot();
  Ballots added;
  bool cleared = false;
  std::vector<Change> changes;
  std::vector<ChangeResult> results(batch.size(), ChangeResult::stored());
  changes.reserve(batch.size());
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const Change& change = batch[i].change;
    if (change.countsOncePerVoter()) {
      const bool counted = (!cleared && memory_->hasBallot(change.number, change.voter)) ||
                           !added.add(change.number, change.voter);
      if (counted) {
        results[i] = ChangeResult::alreadyCounted();
        continue;
      }
    }
    if (change.kind == Change::Kind::Reset) {
      cleared = true;
      added.clear();
    }
    if (draft.apply(change)) {
      changes.push_back(change);
    } else {
      results[i] = ChangeResult::setFull();
    }
  }
  try {
    journal_->write(changes);
    memory_->commit(std::move(draft), added, cleared);
  } catch (const std::exception& failure) {
    results.assign(batch.size(), ChangeResult::failed(failure.what()));
  }
  for (std::size_t i = 0; i < batch.size(); ++i) batch[i].done(results[i]);
}

}  // namespace zv::showserver
