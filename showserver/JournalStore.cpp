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
  std::vector<Change> changes;
  changes.reserve(batch.size());
  for (auto& pending : batch) changes.push_back(pending.change);
  std::string error;
  try {
    journal_->write(changes);
    for (const auto& change : changes) memory_->applyNow(change);
  } catch (const StoreError& failure) {
    error = failure.what();
  }
  for (auto& pending : batch) pending.done(error);
}

}  // namespace zv::showserver
