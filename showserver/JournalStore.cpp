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

}  // namespace

JournalStore::JournalStore(const std::filesystem::path& folder)
    : file_(prepareFolder(folder)),
      journal_(std::make_unique<SqliteJournal>(file_)),
      memory_(std::make_unique<MemoryStore>(journal_->load())),
      committer_(std::make_unique<GroupCommit>([this](GroupCommit::Batch& batch) { commit(batch); })) {}

std::string JournalStore::describe() const { return "memory with SQLite journal " + file_.string(); }

void JournalStore::apply(Change change, Done done) { committer_->submit({std::move(change), std::move(done)}); }

void JournalStore::commit(GroupCommit::Batch& batch) {
  // This is the only thread that changes the state, so deciding each change against a draft that
  // holds the batch's earlier ones, then writing, is one step: concurrent adds cannot pass a bound.
  ShowState draft = memory_->snapshot();
  std::vector<Change> changes;
  std::vector<bool> refused(batch.size(), false);
  changes.reserve(batch.size());
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (draft.apply(batch[i].change)) {
      changes.push_back(batch[i].change);
    } else {
      refused[i] = true;
    }
  }
  std::string error;
  try {
    journal_->write(changes);
    memory_->replace(std::move(draft));
  } catch (const std::exception& failure) {
    error = failure.what();
  }
  for (std::size_t i = 0; i < batch.size(); ++i) {
    batch[i].done(!error.empty() ? ChangeResult::failed(error)
                  : refused[i]   ? ChangeResult::setFull()
                                 : ChangeResult::stored());
  }
}

}  // namespace zv::showserver
